#pragma once

#include "core/rows/project_records.h"
#include "views/controls/painted_button.h"
#include "views/homes/delivery/delivery_panel.h"
#include "views/theme/tokens.h"

#include <QSet>
#include <QWidget>

#include <functional>

class HomeText;
class Theme;
class WidthSwitch;

//! The badge of a risk the agent found: sparkles and "Vantoly spotted" on the brand tint.
class DeliverySpotted : public QWidget
{
    Q_OBJECT
public:
    explicit DeliverySpotted(Theme &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};

//! The key of a risk's story ("ABC-12" of ABC-12-sign-in.md) as a link: muted, ink and
//! underlined under the pointer.
class DeliveryStoryKey : public PaintedButton
{
    Q_OBJECT
public:
    DeliveryStoryKey(Theme &theme, const QString &fileName, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};

//! A risk's owner: the owner picker for the register's owner, else the owner's face and
//! name, or "Unassigned".
class DeliveryRiskOwner : public QWidget
{
    Q_OBJECT
public:
    DeliveryRiskOwner(const HomeContext &context, const Risk &risk, bool owns, QWidget *parent = nullptr);
};

//! "Risk register": every risk, most severe first, as a table from 620 wide, else as a
//! list. The project manager assigns owners in place; everybody else reads them. The
//! last failed assignment shows under the risks until the register is made again.
class DeliveryRiskRegister : public DeliveryPanel
{
    Q_OBJECT
public:
    explicit DeliveryRiskRegister(const HomeContext &context, QWidget *parent = nullptr);
    //! Null without risks.
    WidthSwitch *layouts() const;

protected:
    QWidget *build() override;

private:
    QWidget *table(const QList<Risk> &risks, bool owns);
    QWidget *list(const QList<Risk> &risks, bool owns);
    //! The spotted badge and the story key a risk shows, in that order.
    QList<QWidget *> marks(const Risk &risk);
    HomeText *wrapped(const QString &text, double size, Color::Token token);

    QString m_failure;
    //! The files whose names the register shows: the risks' stories.
    QSet<QString> m_storyIds;
};
