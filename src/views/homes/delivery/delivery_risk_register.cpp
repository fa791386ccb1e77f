/*
 * Builds the risk register: a heading that says who owns it, then the risks both as a four-column
 * table and as a stacked list, handed to a WidthSwitch. build() reads the project and its risks
 * afresh and makes the widgets anew. Signals from the account and the model lead to schedule() and
 * so to a later build. Two members carry state between builds: the ids of the stories the risks
 * point to, which decide whether a file change matters, and the last failure a picker reported,
 * drawn under the risks. Whether the user is a PM decides between owner pickers and plain names.
 */
#include "views/homes/delivery/delivery_risk_register.h"

#include "core/account/account.h"
#include "core/homes/delivery_documents.h"
#include "core/project/project_model.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/delivery/delivery_needs.h"
#include "views/homes/home_context.h"
#include "views/homes/home_panel.h"
#include "views/homes/home_rows.h"
#include "views/homes/home_text.h"
#include "views/homes/owner_face.h"
#include "views/layouts/delivery_flex.h"
#include "views/layouts/width_switch.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using Color::Token;

// A pill 18 px high, as wide as its label with 6 px on either side. Qt paints a parent before its
// children, so paintEvent() draws just the background and the label lands on top.
DeliverySpotted::DeliverySpotted(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    auto *label = new DeliveryIconLabel(theme, QStringLiteral("sparkles"), tr("Vantoly spotted"), 4, 9);
    label->setFont(Fonts::system(11));
    label->setToken(Token::brandText);
    row->addWidget(label);
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label->title());
}

void DeliverySpotted::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_theme.styles().colors[Token::brandSoft]);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

// The story's key as a text link. Its colour and underline are read from isHovered() while
// painting, so hoverChanged only has to ask for a repaint.
DeliveryStoryKey::DeliveryStoryKey(Theme &theme, const QString &fileName, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
{
    setText(Homes::storyKeyText(fileName));
    setFont(Fonts::fixed(11.5));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize DeliveryStoryKey::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 1, fontMetrics().height()};
}

void DeliveryStoryKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The underline goes on a copy: setFont() on the widget from inside a paint would ask for
    // another paint and a new layout.
    QFont font = this->font();
    font.setUnderline(isHovered());
    painter.setFont(font);
    painter.setPen(m_theme.styles().colors[isHovered() ? Token::ink : Token::muted]);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// Three cases in this order: a picker for whoever owns the register, whether or not the risk has
// an owner; else the owner's face and name; else an amber note. A missing owner and an empty one
// count the same.
DeliveryRiskOwner::DeliveryRiskOwner(const HomeContext &context, const Risk &risk, bool owns, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString owner = risk.owner.value_or(QString());
    if (owns) {
        row->addWidget(new DeliveryOwnerPicker(context, risk));
    } else if (!owner.isEmpty()) {
        row->setContentsMargins(0, 2, 0, 2);
        row->addWidget(new OwnerFace(context, owner, 20), 0, Qt::AlignVCenter);
        auto *name = new HomeText(context.theme, Fonts::system(12.5), Token::ink, owner);
        name->setObjectName(QStringLiteral("owner"));
        row->addWidget(name, 0, Qt::AlignVCenter);
    } else {
        auto *nobody = new HomeText(context.theme, Fonts::system(12.5), Token::stAmber, tr("Unassigned"));
        nobody->setObjectName(QStringLiteral("owner"));
        row->addWidget(nobody);
    }
    row->addStretch(1);
}

DeliveryRiskRegister::DeliveryRiskRegister(const HomeContext &context, QWidget *parent)
    : DeliveryPanel(context, Follows::risks, parent)
{
    connect(&context.account, &Account::peopleChanged, this, &DeliveryRiskRegister::schedule);
    // Of the files, the register shows only the names of the risks' stories.
    connect(&context.model, &ProjectModel::filesChanged, this, [this](const RowChanges &changes) {
        // m_storyIds also holds ids whose file is not in the model, so a story's arrival is
        // noticed as well as its renaming or removal. With risks on stories a and b, a change to c
        // alone leaves the register as it is.
        const auto names = [this](const QStringList &ids) {
            return std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) { return m_storyIds.contains(id); });
        };
        if (changes.reset || names(changes.inserted) || names(changes.updated) || names(changes.removed))
            schedule();
    });
    refresh();
}

WidthSwitch *DeliveryRiskRegister::layouts() const
{
    // Null also when there is content but no risk, since build() then puts just a note in it.
    return content() ? content()->findChild<WidthSwitch *>() : nullptr;
}

HomeText *DeliveryRiskRegister::wrapped(const QString &text, double size, Token token)
{
    auto *label = new HomeText(m_context.theme, Fonts::system(size), token, text);
    label->setWrapping();
    return label;
}

// Makes new widgets on each call, because the table and the list need a set each: a widget can
// have only one parent. They come without one, so the caller has to put them in a layout. A story
// whose file is gone gets no key.
QList<QWidget *> DeliveryRiskRegister::marks(const Risk &risk)
{
    QList<QWidget *> marks;
    if (risk.source == QLatin1String("ai"))
        marks.append(new DeliverySpotted(m_context.theme));
    if (risk.storyId) {
        const auto file = m_context.model.files().constFind(*risk.storyId);
        if (file != m_context.model.files().cend()) {
            auto *key = new DeliveryStoryKey(m_context.theme, file->name);
            connect(key, &QAbstractButton::clicked, this, [nav = m_context.nav, id = *risk.storyId] { nav.open(id); });
            marks.append(key);
        }
    }
    return marks;
}

QWidget *DeliveryRiskRegister::table(const QList<Risk> &risks, bool owns)
{
    Theme &theme = m_context.theme;
    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    const QStringList headers{tr("Severity"), tr("Risk"), tr("Owner"), tr("Review")};
    for (int column = 0; column < headers.size(); ++column) {
        auto *header = new HomeText(theme, Fonts::system(11.5), Token::muted, headers[column]);
        header->setContentsMargins(0, 6, 0, 6);
        grid->addWidget(header, 0, column);
    }
    // Row 0 holds the headers and each risk takes two grid rows, divider then cells: the first
    // risk uses 1 and 2, the second 3 and 4. The increment inside the divider's call is what moves
    // on to the cells.
    int row = 1;
    for (const Risk &risk : risks) {
        grid->addWidget(new DeliveryDivider(theme), row++, 0, 1, 4);
        auto *severity = new QWidget;
        auto *severityBox = new QVBoxLayout(severity);
        severityBox->setContentsMargins(0, 10, 0, 10);
        severityBox->addWidget(new SeverityBadge(theme, risk.severity));
        grid->addWidget(severity, row, 0, Qt::AlignTop | Qt::AlignLeft);

        auto *riskCell = new QWidget;
        auto *riskColumn = new QVBoxLayout(riskCell);
        riskColumn->setContentsMargins(0, 10, 0, 10);
        riskColumn->setSpacing(2);
        auto *titleLine = new QWidget;
        auto *flow = new DeliveryFlex(6, 6, titleLine);
        flow->addWidget(wrapped(risk.title, 13, Token::ink));
        for (QWidget *mark : marks(risk))
            flow->addWidget(mark);
        riskColumn->addWidget(titleLine);
        riskColumn->addWidget(wrapped(risk.mitigation.value_or(tr("No mitigation yet")), 12, Token::muted));
        grid->addWidget(riskCell, row, 1, Qt::AlignTop);

        auto *owner = new DeliveryRiskOwner(m_context, risk, owns);
        // For a named owner, the 8 px here and the 2 px that DeliveryRiskOwner gives its own
        // layout add up to the 10 px of the other cells.
        owner->setContentsMargins(0, 8, 0, 8);
        grid->addWidget(owner, row, 2, Qt::AlignTop | Qt::AlignLeft);

        auto *review = new HomeText(theme, Fonts::system(12.5), Token::muted, risk.review.value_or(QStringLiteral("\u2014")));
        review->setObjectName(QStringLiteral("review"));
        review->setContentsMargins(0, 10, 0, 10);
        grid->addWidget(review, row, 3, Qt::AlignTop | Qt::AlignLeft);
        ++row;
    }
    return table;
}

QWidget *DeliveryRiskRegister::list(const QList<Risk> &risks, bool owns)
{
    Theme &theme = m_context.theme;
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < risks.size(); ++i) {
        const Risk &risk = risks[i];
        // Between entries only; the table draws one above its first risk too, to part it from the
        // headers.
        if (i > 0)
            column->addWidget(new DeliveryDivider(theme));
        auto *entry = new QVBoxLayout;
        entry->setContentsMargins(0, 10, 0, 10);
        entry->setSpacing(6);
        auto *badges = new QWidget;
        auto *flow = new DeliveryFlex(6, 6, badges);
        flow->addWidget(new SeverityBadge(theme, risk.severity));
        for (QWidget *mark : marks(risk))
            flow->addWidget(mark);
        // Without a review the list leaves the text out, where the table has a column to fill and
        // shows a dash.
        if (risk.review) {
            auto *review = new HomeText(theme, Fonts::system(12.5), Token::muted, tr("Review %1").arg(*risk.review));
            review->setObjectName(QStringLiteral("review"));
            flow->addWidget(review);
            flow->flexPushed(review);
        }
        entry->addWidget(badges);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrapped(risk.title, 13, Token::ink));
        texts->addWidget(wrapped(risk.mitigation.value_or(tr("No mitigation yet")), 12, Token::muted));
        entry->addLayout(texts);
        auto *owner = new DeliveryRiskOwner(m_context, risk, owns);
        // The picker's face lines up with the texts above when it shows an owner.
        if (owns && !risk.owner.value_or(QString()).isEmpty())
            owner->setContentsMargins(-6, 0, 0, 0);
        entry->addWidget(owner);
        column->addLayout(entry);
    }
    return list;
}

QWidget *DeliveryRiskRegister::build()
{
    const ProjectModel &model = m_context.model;
    Theme &theme = m_context.theme;
    const Project &project = model.project();
    const std::optional<Member> me = project.member(model.meId());
    const bool owns = me && me->roles.contains(Role::pm);
    std::optional<QString> hint;
    if (owns) {
        hint = tr("you own this register");
    } else {
        // Only the first PM counts: the loop stops there even when the account does not know that
        // person, and the heading then has no hint.
        for (const Member &member : project.members) {
            if (!member.roles.contains(Role::pm))
                continue;
            const QHash<QString, Person> people = m_context.account.people();
            if (const auto person = people.constFind(member.personId); person != people.cend())
                hint = tr("owned by %1 (PM)").arg(person->first());
            break;
        }
    }
    const QList<Risk> risks = model.risks();
    // Filled again from the risks just read, so that files of stories no longer referred to stop
    // causing rebuilds.
    m_storyIds.clear();
    for (const Risk &risk : risks) {
        if (risk.storyId)
            m_storyIds.insert(*risk.storyId);
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (risks.isEmpty())
        column->addWidget(new HomeEmpty(theme, tr("No risks logged yet. Tell Vantoly in the chat about one, or ask it what could go wrong.")));
    else
        column->addWidget(new WidthSwitch(table(risks, owns), list(risks, owns), 620));
    // For a PM each risk has a picker in both layouts, so three risks give six. They must sit
    // under content before this search, or their failures would go unreported.
    for (DeliveryOwnerPicker *picker : content->findChildren<DeliveryOwnerPicker *>()) {
        picker->reportFailures(this, [this](const QString &message) {
            // Kept in a member because the build that shows the message replaces the content,
            // picker included.
            m_failure = message;
            schedule();
        });
    }
    if (!m_failure.isEmpty()) {
        HomeText *failure = wrapped(m_failure, 12, Token::stRed);
        failure->setObjectName(QStringLiteral("failure"));
        column->addWidget(failure);
    }
    return new HomePanel(theme, tr("Risk register"), hint, nullptr, content);
}
