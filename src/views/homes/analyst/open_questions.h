#pragma once

#include "core/rows/project_records.h"
#include "views/controls/painted_button.h"
#include "views/homes/frame/list_panel.h"

#include <QWidget>

class Theme;
struct HomeContext;

//! "Ask <name>" with the speech-bubble symbol: text2 on clear, ink on the hover colour
//! under the pointer.
class BaAskButton : public PaintedButton
{
    Q_OBJECT
public:
    BaAskButton(Theme &theme, const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};

//! One open question: its text, who asked it for whom, the file it blocks, and the
//! action that opens its file and puts a prompt for the person asked into the chat.
//! The action sits at the end of the asker line while it fits, else on a line of its own.
class BaQuestionRow : public QWidget
{
    Q_OBJECT
public:
    BaQuestionRow(const HomeContext &context, const Question &question, QWidget *parent = nullptr);

    BaAskButton *askButton() const { return m_ask; }
    //! "blocks <name>", empty without a badge.
    QString blocksText() const;
    //! 0 on one line, 1 on two.
    int arrangement() const;

private:
    void ask();

    const HomeContext &m_context;
    Question m_question;
    BaAskButton *m_ask;
    QString m_blocks;
    QLayout *m_fit;
};

//! The project's open questions, then the answered ones with their answers, read from
//! the fact "questions"; rebuilt when the facts or files change.
class BaOpenQuestions : public HomeListPanel
{
    Q_OBJECT
public:
    explicit BaOpenQuestions(const HomeContext &context, QWidget *parent = nullptr);

    QList<BaQuestionRow *> rows() const;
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
