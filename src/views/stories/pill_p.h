#pragma once

#include <QSize>
#include <QString>

class QPainter;
class QRect;
struct StatusPillStyle;

//! The ideal size of a status pill; a live one carries the chevron too.
QSize pillSize(const StatusPillStyle &style, const QString &status, bool live);
//! Dot, label and (live) chevron in a capsule outline over `bounds`.
void paintPill(QPainter &painter, const StatusPillStyle &style, const QRect &bounds, const QString &status,
               bool live);
