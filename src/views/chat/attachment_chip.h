#pragma once

#include "core/chat/chat_upload.h"

#include <QWidget>

class ElidingLabel;
struct AttachmentChipStyle;

//! One file of the user's message: a document icon, the file's name cut to fit and its
//! size, on the user's bubble colour. It has no controls.
class AttachmentChip : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the chip.
    AttachmentChip(const AttachmentChipStyle &style, const ChatUpload &upload, QWidget *parent = nullptr);

    //! Shows \a upload in place of the record it showed.
    void setUpload(const ChatUpload &upload);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AttachmentChipStyle &m_style;
    ElidingLabel *m_name;
    ElidingLabel *m_size;
};
