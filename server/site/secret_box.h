#pragma once

#include <QByteArray>
#include <QString>

namespace Server {

//! Seals secrets with libsodium's secretbox (XSalsa20-Poly1305) under one key.
class SecretBox
{
public:
    //! The length of a key, in bytes.
    static const int keySize;
    //! A new random key, Base64-encoded, for keeping in a file.
    static QByteArray newKey();

    //! \a encodedKey as newKey() writes it; throws std::runtime_error for any other text.
    explicit SecretBox(const QByteArray &encodedKey);

    //! Base64 of a fresh random nonce followed by the sealed \a plain text.
    QString seal(const QByteArray &plain) const;

private:
    QByteArray m_key;
};

} // namespace Server
