#pragma once

#include <QWidget>

struct MarkdownStyles;

//! A sample document with every block kind, and a chat reply, drawn with one
//! appearance's markdown styles.
class MarkdownPane : public QWidget
{
    Q_OBJECT
public:
    MarkdownPane(const MarkdownStyles &styles, const QString &title, QWidget *parent = nullptr);
};
