#pragma once

#include <QWidget>

//! The square white tile of an outside tool's brand mark, `size` × `size`: the mark
//! fitted into the middle 56 %, corners of a quarter of the side, a faint black outline
//! inside the edge. The same in light and dark. A brand without a mark leaves it empty.
class ToolTile : public QWidget
{
    Q_OBJECT
public:
    ToolTile(const QString &brand, int size, QWidget *parent = nullptr);

    QString brand() const { return m_brand; }
    //! True when the brand has a mark of its own.
    bool hasMark() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_brand;
};
