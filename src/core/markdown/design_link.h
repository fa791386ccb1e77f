#pragma once

#include "core/markdown/markdown_document.h"

#include <QUrl>

#include <optional>

//! Links to a design in the design tool, which documents show as an embedded card.
namespace DesignLink {

//! The tool's own host; a design's host is this or a subdomain of it at any depth.
inline constexpr char host[] = "figma.com";
//! The tool's public embed page.
inline constexpr char endpoint[] = "https://www.figma.com/embed";
//! Who embeds, as the embed page is told.
inline constexpr char embedHost[] = "vantoly";

//! The design address a paragraph consists of: its only inline child is a link whose
//! destination is one, or a text that is one once spaces and tabs around it are
//! trimmed. None for anything else, such as a design link with words around it.
std::optional<QUrl> link(Markdown::Node paragraph);

//! Whether \a url points at a design: its host (as encoded, compared as written) is
//! the tool's host or ends in "." and that host, and its first path segment names a
//! kind of design.
bool isDesign(const QUrl &url);

//! The embed page for a design: the endpoint with exactly two query items, "embed_host"
//! and then "url" (the design's address), each fully percent-encoded, "&", "=", "+"
//! and "#" included, so that a design's own query and fragment travel inside "url".
QUrl embed(const QUrl &url);

} // namespace DesignLink
