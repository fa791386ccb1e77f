/*
 * Builds a placeholder that says where a file can be opened and forwards clicks on its button to
 * the caller's callback.
 */
#include "views/files/on_the_web.h"

#include "core/backend/backend.h"
#include "views/controls/push_button.h"
#include "views/theme/styles.h"

// The base class is constructed before m_open, so addButton() can be called in the initializer
// list.
OnTheWeb::OnTheWeb(const Styles &styles, const QString &what, std::function<void()> open, QWidget *parent)
    : PanePlaceholder(styles.state, what + tr(" opens on the web"),
                      tr("The app shows docs, uploads and prototypes. This one is on ") + Backend::site().host()
                          + tr(" for now."),
                      parent, QStringLiteral("safari")),
      m_open(addButton(styles.lime, tr("Open on the web")))
{
    // The connection owns the callback, which must not be empty: calling an empty std::function
    // throws.
    connect(m_open, &PushButton::clicked, this, [open = std::move(open)] { open(); });
}
