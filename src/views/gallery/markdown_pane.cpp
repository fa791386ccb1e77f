/*
 * Shows two fixed markdown texts through MarkdownView, a long document at document scale and a
 * short reply at chat scale, each under a bold label. The pane is given markdown styles only, so
 * it sets its own background and margins instead of using pageColumn().
 */
#include "markdown_pane.h"

#include "gallery_p.h"

#include "views/markdown/markdown_styles.h"
#include "views/markdown/markdown_view.h"

#include <QVBoxLayout>

using Color::Token;

namespace {

// Front matter counts only at the very start of a text, so nothing may come before the first
// dashes. The raw string ends at the first closing parenthesis followed by a double quote, a pair
// the sample must not contain. The last table row is one cell short on purpose of showing that
// case.
const char document[] = R"(---
title: Checkout
owner: Maya
---
# Checkout redesign

Guest checkout lets people pay **without an account**. See the [research notes](https://example.org/notes)
and the *interview summary*; the old flow is ~~gone~~. Run `make check` first.

## Scope

1. Guest checkout
2. Saved cards, with a **[link inside strong](https://example.org)**
3. One-page payment

- [x] Wireframes approved
- [ ] Copy reviewed
- Nested:
  - one level down

> Quote: keep the payment step on one page.
>
> - even lists inside

```swift
let total = items.reduce(0) { $0 + $1.price }
print("A line long enough to scroll sideways in its code block, far beyond the column's right edge")
```

| Step | Owner | Notes |
|---|---|---|
| Cart | Omar | `cart.md` holds the rules |
| Payment | Inês | Cards and wallets; the longest cell wraps between its words when the column is narrow |
| Receipt | Maya |

---

<details>raw HTML shows as text</details>

Images are not loaded: ![the flow diagram](https://example.org/flow.png) and [a local file](file:///etc/passwd) stays inert.

@chart(type: bar) {
  data: sprint
}
)";

const char reply[] = R"(### Draft ready

I drafted **checkout.md** from the brief:

- guest checkout
- saved cards

| Story | Points |
|---|---|
| CHK-12 | 3 |

Want me to add the *edge cases* next?)";

} // namespace

MarkdownPane::MarkdownPane(const MarkdownStyles &styles, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    // A copy of the current palette with one role replaced, so the other colours stay. The
    // automatic fill paints with the Window role.
    QPalette surface = palette();
    surface.setColor(QPalette::Window, styles.colors[Token::bg]);
    setPalette(surface);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(20);
    QFont heading = styles.fallback;
    heading.setBold(true);
    column->addWidget(styledLabel(title + QStringLiteral(": document"), heading, styles.colors[Token::muted]));
    // The sample holds a letter outside ASCII, so it has to be read as UTF-8.
    column->addWidget(new MarkdownView(QString::fromUtf8(document), DocScale::doc, styles, this));
    column->addWidget(styledLabel(title + QStringLiteral(": chat reply"), heading, styles.colors[Token::muted]));
    // The reply sits on a widget of its own so that it can be filled with the side colour while
    // the pane around it keeps the page background.
    auto *chat = new QWidget(this);
    chat->setAutoFillBackground(true);
    QPalette side = chat->palette();
    side.setColor(QPalette::Window, styles.colors[Token::side]);
    chat->setPalette(side);
    auto *chatColumn = new QVBoxLayout(chat);
    chatColumn->setContentsMargins(14, 12, 14, 12);
    chatColumn->addWidget(new MarkdownView(QString::fromUtf8(reply), DocScale::chat, styles, chat));
    column->addWidget(chat);
    column->addStretch(1);
}
