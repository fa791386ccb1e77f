#pragma once

#include "core/chat/chat_upload.h"
#include "core/rows/account_rows.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

class ChatListModel;
class MessageView;
class ProjectModel;
struct ChatStyles;

//! The messages of the chat in a scrolling column, one MessageView per message in
//! view and none for the others. Heights are kept by message id and width once a row
//! was shown, and guessed from its text before. A lead widget (the loading placeholder
//! or the intro line) may stand above the messages. New content and new frames bring
//! the end into view: a message more or less eases there, a new frame jumps. While the
//! view stands at the end it stays there, whatever changes the rows' heights; scrolled
//! up, the message at the top stays where it stands, also when older ones come above.
class ChatList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    //! \a styles, \a model, \a people and \a list must outlive the view.
    ChatList(const ChatStyles &styles, ProjectModel &model, const QHash<QString, Person> &people, ChatListModel &list,
             QWidget *parent = nullptr);

    //! Shown above the messages, as high as it says for the width; the list takes it.
    //! Null: none.
    void setLead(QWidget *lead);
    QWidget *lead() const { return m_lead; }

    //! Scrolls so that the end of the last message stands at the bottom.
    void scrollToEnd();
    //! What the rows take for the current time; the system clock unless set.
    void setClock(std::function<QDateTime()> now);
    //! Shows the rows in view again as at the clock's time, for replies that stopped
    //! counting as written with nothing else changing.
    void reshow();
    //! The views of the rows that have one now, top to bottom.
    QList<MessageView *> rowViews() const;
    //! The view of the message \a id, when it is in view.
    MessageView *rowView(const QString &id) const;
    //! The whole column's height for the current width, as known now.
    int contentHeight() const;

Q_SIGNALS:
    void opened(const QString &fileId);
    void answered(const QString &option);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Row
    {
        QString id;
        int guess = 0;       //!< the height guessed from the text
        int height = 0;      //!< as measured at width
        int width = -1;      //!< none measured yet
    };

    int rowWidth() const;
    //! As measured at \a width, else as guessed.
    static int heightOf(const Row &row, int width);
    int guess(int row) const;
    //! Where each row starts in the column, and the column's end.
    void placeRows();
    //! Builds and places the views for what is in view; \a toEnd keeps the end in view.
    void arrange(bool toEnd = false);
    //! Keeps the rows in view where they stand, then scrolls to the end with an ease-out.
    void easeToEnd();
    //! Notes the first row in view at \a top, for the next placing to keep.
    void keepAnchor(int top);
    MessageView *viewFor(int row);
    void showRow(MessageView *view, int row) const;
    void measure(MessageView *view, Row &row);
    //! Forgets the height measured for \a id.
    void forget(const QString &id);
    void refreshUploads();
    void refreshTree();
    void readRows();

    const ChatStyles &m_styles;
    ProjectModel &m_model;
    const QHash<QString, Person> &m_people;
    ChatListModel &m_list;
    QPointer<QWidget> m_lead;
    QList<Row> m_rows;
    QList<int> m_tops; //!< of each row, then the column's end
    QHash<QString, MessageView *> m_views;
    QHash<QString, ChatUpload> m_uploads; //!< the store's upload records, read once per change
    bool m_arranging = false;
    bool m_toEnd = false;
    //! The view stands at the end and follows it.
    bool m_pinned = true;
    //! The first row in view and how far its top stands below the view's, as last placed.
    QString m_anchorId;
    int m_anchorOffset = 0;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
    //! From 0 to 1 while easing to the end: the share of the way from m_easeFrom.
    QVariantAnimation m_ease;
    int m_easeFrom = 0;
};
