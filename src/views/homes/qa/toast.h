#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class Theme;

namespace Homes {
class Text;
} // namespace Homes

namespace Homes::Qa {

//! One notice of the QA home's toast; a new id for every notice.
struct ToastNotice
{
    QUuid id = QUuid::createUuid();
    QString title;
    std::optional<QString> detail{};

    friend bool operator==(const ToastNotice &, const ToastNotice &) = default;
};

//! The small card that reports an outcome: the title, and the detail under it when there
//! is one, both wrapping, on a panel card at most 356 wide with a soft shadow painted
//! around it. Clicks pass through it. It fades in when shown and out when cleared.
class Toast : public QWidget
{
    Q_OBJECT
public:
    //! Room around the card for its shadow.
    static constexpr int shadow = 10;
    static constexpr int maxWidth = 356;

    explicit Toast(Theme &theme, QWidget *parent = nullptr);

    //! Shows `notice` at once (fading in when it was hidden); none fades the card out.
    void setNotice(const std::optional<ToastNotice> &notice);
    const std::optional<ToastNotice> &notice() const { return m_notice; }
    Text *titleText() const { return m_title; }
    Text *detailText() const { return m_detail; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fade(qreal to);

    Theme &m_theme;
    std::optional<ToastNotice> m_notice;
    Text *m_title;
    Text *m_detail;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};

} // namespace Homes::Qa
