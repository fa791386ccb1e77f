#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class HomeText;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class Theme;

//! One notice of the QA home's toast; a new id for every notice.
struct QANotice
{
    QUuid id = QUuid::createUuid();
    QString title;
    std::optional<QString> detail{};

    friend bool operator==(const QANotice &, const QANotice &) = default;
};

//! The small card that reports an outcome: the title, and the detail under it when there
//! is one, both wrapping, on a panel card at most 356 wide with a soft shadow painted
//! around it. Clicks pass through it. It fades in when shown and out when cleared.
class QAToast : public QWidget
{
    Q_OBJECT
public:
    //! Room around the card for its shadow.
    static constexpr int shadow = 10;
    static constexpr int maxWidth = 356;

    explicit QAToast(Theme &theme, QWidget *parent = nullptr);

    //! Shows `notice` at once (fading in when it was hidden); none fades the card out.
    void setNotice(const std::optional<QANotice> &notice);
    const std::optional<QANotice> &notice() const { return m_notice; }
    HomeText *titleText() const { return m_title; }
    HomeText *detailText() const { return m_detail; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fade(qreal to);

    Theme &m_theme;
    std::optional<QANotice> m_notice;
    HomeText *m_title;
    HomeText *m_detail;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};
