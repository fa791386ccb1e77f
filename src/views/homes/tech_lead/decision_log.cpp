/*
 * Shows the entries parsed from the project's decisions document, one row each. A change to files
 * or versions leads to refresh(), which finds the document, parses its last version into m_entries
 * and passes them to showEntries(). The document's id is kept beside the entries for the link, and
 * both are cleared together when there is nothing to show.
 */
#include "views/homes/tech_lead/decision_log.h"

#include "core/homes/documents.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "views/controls/link_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QFontMetrics>

namespace Homes::TechLead {

using Color::Token;

DecisionLog::DecisionLog(const Context &context, QWidget *parent)
    : ListPanel(context, {ProjectChanges::Kind::Files | ProjectChanges::Kind::Versions}, tr("Decision log"), QString(),
                parent, new LinkButton(context.theme.area<HomeStyles>().link, tr("Open")))
{
    auto *link = findChild<LinkButton *>();
    // Reads m_documentId at click time, since refresh() may have changed it after the connection
    // was made. An empty id makes the click do nothing.
    connect(link, &QAbstractButton::clicked, this, [this] {
        if (!m_documentId.isEmpty())
            m_context.nav.open(m_documentId);
    });
    refresh();
}

// This list holds nothing but rows, so no widget has to be filtered out.
QList<QWidget *> DecisionLog::rowWidgets() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < list()->count(); ++i)
        rows.append(list()->itemAt(i)->widget());
    return rows;
}

void DecisionLog::refresh()
{
    const ProjectModel &model = m_context.model;
    const std::optional<FileRow> document = Homes::doc(model, QStringLiteral("decisions"));
    // A missing document and a document without versions both end as an empty list, so one test
    // covers both cases below.
    const QList<Version> versions = document ? model.versions().value(document->id) : QList<Version>();
    setVisible(!versions.isEmpty());
    if (versions.isEmpty()) {
        // The id and entries are dropped and the rows rebuilt from the empty list, so entries()
        // and the link do not keep pointing at a document that is gone.
        m_documentId.clear();
        m_entries.clear();
        showEntries();
        return;
    }
    // Dereferencing is valid here because versions can be non-empty only when the document was
    // found.
    m_documentId = document->id;
    panel()->setHint(Tree::path(model.files(), document->id).join(u'/'));
    m_entries = Homes::decisionEntries(versions.last().content);
    showEntries();
}

void DecisionLog::showEntries()
{
    QList<std::pair<Homes::DecisionEntry, bool>> rows; // with whether it comes first
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        rows.append({m_entries.at(i), i == 0});
    // Rows are keyed by the entry's label. They start at the list's first place, as there is no
    // empty note to skip.
    showRows<std::pair<Homes::DecisionEntry, bool>>(
        rows, [](const auto &shown) { return shown.first.label; },
        [this](const auto &shown) { return row(shown.first, shown.second); });
}

QWidget *DecisionLog::row(const Homes::DecisionEntry &entry, bool first)
{
    Theme &theme = m_context.theme;
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    // Both fonts are needed to align the row: with ascents of 15 for the text and 12 for the
    // label, the label gets a top margin of 3. A label font with the larger ascent gets 0 instead
    // of a negative margin.
    const QFont labelFont = theme.area<HomeStyles>().meta;
    const QFont textFont = theme.area<HomeStyles>().body;
    auto *label = new Text(theme, labelFont, Token::muted, entry.label);
    // The fixed width makes every decision text start at the same x, 68 from the left once the
    // spacing of 12 is added.
    label->setFixedWidth(56);
    // The two texts share their first baseline.
    label->setContentsMargins(0, std::max(0, QFontMetrics(textFont).ascent() - QFontMetrics(labelFont).ascent()), 0, 0);
    layout->addWidget(label, 0, Qt::AlignTop);
    auto *text = new Text(theme, textFont, entry.emphasised ? Token::ink : Token::text2, entry.text);
    text->setWrapping();
    // Top alignment keeps the label beside the first line when the text wraps to several.
    layout->addWidget(text, 1, Qt::AlignTop);
    inThemeColor(Rule::over({}, line, !first), theme, Token::line);
    return line;
}

} // namespace Homes::TechLead
