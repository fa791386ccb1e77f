#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class FirstFit;
class QVBoxLayout;
class Theme;

namespace Homes {

class Text;

//! The card that frames a block of a home: a header with the title, an optional hint
//! and an optional control at the trailing edge, and the content below. The header
//! takes the first of three arrangements that fits: one row; the row without the hint
//! and the hint under it; the title (wrapping) with the hint, and the control under them.
class Panel : public QWidget
{
    Q_OBJECT
public:
    //! The panel takes `action` (may be null) and `content`.
    Panel(Theme &theme, const QString &title, const std::optional<QString> &hint, QWidget *action,
          QWidget *content, QWidget *parent = nullptr);

    //! 0, 1 or 2: the header arrangement used at the panel's present width.
    int headerArrangement() const;
    //! Changes the hint of a panel made with one.
    void setHint(const QString &hint);
    QString hint() const;
    //! Lets the content reach \a outset past the panel's text on the left and right, for
    //! rows whose fill does while their own text lines up with the title.
    void setContentOutset(int outset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    FirstFit *m_header;
    Text *m_hint = nullptr;
    QVBoxLayout *m_body;
    QWidget *m_content;
};

} // namespace Homes
