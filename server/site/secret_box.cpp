/*
 * Makes secretbox keys and seals short secrets under one of them. The constructor fixes the key's
 * length, which seal() relies on when it hands libsodium bare pointers.
 */
#include "secret_box.h"

#include <sodium.h>

#include <stdexcept>

namespace Server {

const int SecretBox::keySize = crypto_secretbox_KEYBYTES;

QByteArray SecretBox::newKey()
{
    QByteArray key(keySize, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key.toBase64();
}

SecretBox::SecretBox(const QByteArray &encodedKey)
    : m_key(QByteArray::fromBase64(encodedKey, QByteArray::AbortOnBase64DecodingErrors))
{
    // Decoding gives an empty array for malformed Base64, so this one check catches that as well
    // as a wrong length.
    if (m_key.size() != keySize)
        throw std::runtime_error("The connector key is not a secretbox key");
}

QString SecretBox::seal(const QByteArray &plain) const
{
    // The nonce takes 24 bytes and the MAC 16, so a 10-byte text makes 50 bytes before Base64.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          quint64(plain.size()), nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    return QString::fromLatin1(sealed.toBase64());
}

} // namespace Server
