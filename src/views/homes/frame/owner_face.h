#pragma once

#include "core/rows/account_rows.h"

#include <QWidget>

#include <optional>

class Avatar;

namespace Homes {

struct Context;

//! The round face of an owner given by name or id: the agent's sparkles for "Vantoly",
//! the avatar of the project member it names, else the owner's initials ("–" for nobody).
class OwnerFace : public QWidget
{
    Q_OBJECT
public:
    OwnerFace(const Context &context, const QString &owner, int size, QWidget *parent = nullptr);

    void setOwner(const QString &owner);
    //! The member the owner names: by id, or by full or first name in any letter case,
    //! the first in the project's member order.
    std::optional<Person> person() const;
    //! The initials shown without a member: the first characters of the first two words.
    static QString initialsOf(const QString &owner);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    const Context &m_context;
    QString m_owner;
    int m_size;
    Avatar *m_avatar;
};

} // namespace Homes
