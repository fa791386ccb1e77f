#pragma once

#include <QStringList>
#include <QWidget>

struct PillStyle;

//! The answer choices of a reply as pills that wrap like words; picking one reports it.
class Pills : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the pills.
    Pills(const PillStyle &style, const QStringList &options, QWidget *parent = nullptr);

Q_SIGNALS:
    void answered(const QString &option);
};
