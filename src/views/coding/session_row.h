#pragma once

#include "core/coding/code_rows.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class FirstFit;
class QLabel;
class QToolButton;
struct Styles;

//! One session on the Coding page: story key, title, status and who, how long and how
//! many credits; a click opens the story, the trailing link its pull request.
class SessionRow : public QWidget
{
    Q_OBJECT
public:
    SessionRow(const Styles &styles, const CodeSession &session, const std::optional<QString> &provider, const QString &who,
               const QDateTime &now, QWidget *parent = nullptr);

    //! 0 while the texts stand on one line, 1 while status and meta go under key and title.
    int arrangement() const;
    QString statusText() const;
    QString metaText() const;
    //! The pull-request link, or null when the session has no web address for one.
    QToolButton *link() const { return m_link; }

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const Styles &m_styles;
    QString m_fileId;
    bool m_hover = false;
    FirstFit *m_texts;
    QLabel *m_status;
    QLabel *m_meta;
    QToolButton *m_link = nullptr;
};
