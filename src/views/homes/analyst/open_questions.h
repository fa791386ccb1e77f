#pragma once

#include "core/rows/project_records.h"
#include "views/controls/painted_button.h"
#include "views/homes/frame/list_panel.h"

#include <QWidget>

class Theme;

namespace Homes {
struct Context;
} // namespace Homes

namespace Homes::Analyst {

//! "Ask <name>" with the speech-bubble symbol: text2 on clear, ink on the hover colour
//! under the pointer.
class AskButton : public PaintedButton
{
    Q_OBJECT
public:
    AskButton(Theme &theme, const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};

//! One open question: its text, who asked it for whom, the file it blocks, and the
//! action that opens its file and puts a prompt for the person asked into the chat.
//! The action sits at the end of the asker line while it fits, else on a line of its own.
class QuestionRow : public QWidget
{
    Q_OBJECT
public:
    QuestionRow(const Context &context, const Question &question, QWidget *parent = nullptr);

    AskButton *askButton() const { return m_ask; }
    //! "blocks <name>", empty without a badge.
    QString blocksText() const;
    //! 0 on one line, 1 on two.
    int arrangement() const;

private:
    void ask();

    const Context &m_context;
    Question m_question;
    AskButton *m_ask;
    QString m_blocks;
    QLayout *m_fit;
};

//! The project's open questions, then the answered ones with their answers, read from
//! the fact "questions"; rebuilt when the facts or files change.
class OpenQuestions : public ListPanel
{
    Q_OBJECT
public:
    explicit OpenQuestions(const Context &context, QWidget *parent = nullptr);

    QList<QuestionRow *> rows() const;
    //! The answered entries' texts, in order.
    QStringList answered() const;

private:
    //! An open question as its row shows it: with the name of the file it blocks.
    struct OpenQuestion
    {
        Question question;
        std::optional<QString> blocks;
        friend bool operator==(const OpenQuestion &, const OpenQuestion &) = default;
    };

    void refresh() override;

    QList<QWidget *> m_answered;
};

} // namespace Homes::Analyst
