#pragma once

//! The size markdown is drawn at: documents, or the replies in the chat.
enum class DocScale { doc, chat };
