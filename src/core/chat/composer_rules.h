#pragma once

#include <QString>

//! The chat composer's rules, apart from its widgets.
namespace ComposerRules {

//! \a name whole up to 28 user-perceived characters; a longer one as its first 13,
//! "…" and its last 13.
QString shortName(const QString &name);

//! \a draft without spaces and tabs at both ends, one space and \a transcript; either
//! left out with the space when it is empty. Line breaks in the draft stay.
QString joinTranscript(const QString &draft, const QString &transcript);

//! Whether Send may go: something to send, and no typed text while a reply runs.
//! \a draft is what the field holds, untrimmed.
bool canSend(const QString &draft, bool hasPending, bool busy);

} // namespace ComposerRules
