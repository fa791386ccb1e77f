#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace Server {

//! A `multipart/form-data` body as the storage clients send an upload: text fields and a file part.
struct MultipartForm {
    struct File {
        QByteArray bytes;
        QByteArray contentType; //!< empty when the part names none
    };

    QHash<QByteArray, QByteArray> fields; //!< parts without a file name, by name; the first of a name
    std::optional<File> file;             //!< the first part with a file name
    QString error;                        //!< why the body is not a well-formed form; empty when it is

    //! The most parts a form may have; past that it is refused whole.
    static constexpr int maxParts = 100;

    //! Whether \a contentType (a header's whole value) is a form's.
    static bool isForm(const QByteArray &contentType);
    //! Reads \a body, sent with the header value \a contentType, which names the boundary.
    static MultipartForm read(const QByteArray &contentType, const QByteArray &body);
};

} // namespace Server
