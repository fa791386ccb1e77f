#pragma once

#include <QList>
#include <QWidget>

class Headline;
class QLabel;
class Rule;
struct BrandPanelStyle;

//! The right half of the wide sign-in screen: the kicker, the headline, the four
//! steps of the loop and a footer on a tinted grid with a lime glow. It shows the
//! most of that the height allows: the footer goes first, then the steps; the kicker
//! and the headline always stay.
class BrandPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Variant { stepsAndFooter, steps, headline };
    Q_ENUM(Variant)

    explicit BrandPanel(const BrandPanelStyle &style, QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    //! (title, description) of each step, in order.
    static QList<std::pair<QString, QString>> steps();
    //! Where the grid's lines stand along an edge of \a length: 0, step, 2 × step, …,
    //! up to and including \a length.
    static QList<int> gridLines(int length, int step);

    QSize minimumSizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();
    void chooseVariant();
    QWidget *buildSteps();

    const BrandPanelStyle &m_style;
    // Filled by buildSteps(), so declared before the widgets.
    QList<QLabel *> m_numbers, m_titles, m_texts;
    QList<Rule *> m_rules;
    QLabel *m_kicker;
    Headline *m_headline;
    QWidget *m_steps;
    QWidget *m_footer;
    Variant m_variant = Variant::stepsAndFooter;
};
