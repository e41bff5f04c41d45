/*
 * Wraps OpenSSL for hashing, base64, random bytes and Ed25519 signatures, with binary values
 * carried in std::string and read through std::string_view. Nothing is kept between calls: the
 * signing and checking functions build their OpenSSL key and context afresh and free them through
 * unique_ptr. Bad input from outside gives false or an empty optional, while a failed random
 * source or signing call throws. A signer and a checker meet through mensajefirmado, whose exact
 * bytes both must rebuild.
 */
#include "cripto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace boards {

namespace {
// These deleters let unique_ptr own OpenSSL's objects, so an early return or a throw still frees
// them.
struct LiberarClave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberarContexto {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Clave = std::unique_ptr<EVP_PKEY, LiberarClave>;
using Contexto = std::unique_ptr<EVP_MD_CTX, LiberarContexto>;

// OpenSSL takes unsigned bytes. The pointer borrows the view's memory and has no terminator to
// rely on, so the length must always be passed beside it.
const auto* datos(std::string_view s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}
} // namespace

std::string sha256hex(std::string_view bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    static constexpr char cifras[] = "0123456789abcdef";
    std::string out;
    // Each byte gives its high half first: 0xa7 becomes "a7". SHA-256 fills 32 bytes, so the
    // result has 64 characters.
    for (unsigned int i = 0; i < n; ++i) {
        out += cifras[md[i] >> 4];
        out += cifras[md[i] & 15];
    }
    return out;
}

std::string base64(std::string_view bytes)
{
    // Every started group of 3 bytes takes 4 characters, and the extra one is for the NUL that
    // EVP_EncodeBlock writes: 5 bytes need 4 * 2 + 1 = 9, and the resize below then leaves 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), datos(bytes), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> desdebase64(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0 || text.size() > 4096)
        return std::nullopt;
    // Checked here because EVP_DecodeBlock skips whitespace around the text. '=' may stand only in
    // the last two places.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '/' || (c == '=' && i + 2 >= text.size());
        if (!valido)
            return std::nullopt;
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), datos(text), static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so they are cut off here: "AA==" decodes to 3
    // bytes, of which 1 is real.
    std::size_t relleno = 0;
    if (text.back() == '=')
        ++relleno;
    if (text.size() >= 2 && text[text.size() - 2] == '=')
        ++relleno;
    out.resize(static_cast<std::size_t>(n) - relleno);
    // Only the canonical text of those bytes counts, so that one value has one spelling.
    if (base64(out) != text)
        return std::nullopt;
    return out;
}

std::string aleatoriobytes(std::size_t n)
{
    std::string bytes(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

// Two characters come out per byte, so the 12 bytes asked for a lease token make 24 characters.
std::string aleatoriohex(std::size_t n)
{
    const std::string bytes = aleatoriobytes(n);
    static constexpr char cifras[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += cifras[c >> 4];
        out += cifras[c & 15];
    }
    return out;
}

std::uint64_t aleatorio64()
{
    std::uint64_t v = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1)
        throw std::runtime_error("no random bytes");
    return v;
}

bool firmavalida(std::string_view clave, std::string_view mensaje, std::string_view firma)
{
    // The lengths are checked first, so a key or signature of the wrong size is a plain refusal.
    if (clave.size() != 32 || firma.size() != 64)
        return false;
    Clave k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, datos(clave), clave.size()));
    Contexto c(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; for the same reason the message is
    // verified in one call, not in pieces.
    if (!k || !c || EVP_DigestVerifyInit(c.get(), nullptr, nullptr, nullptr, k.get()) != 1)
        return false;
    return EVP_DigestVerify(c.get(), datos(firma), firma.size(), datos(mensaje), mensaje.size()) == 1;
}

ParClaves nuevasclaves()
{
    ParClaves par;
    par.privada = std::string(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(par.privada.data()), 32) != 1)
        throw std::runtime_error("no random bytes");
    // The private half is only the random seed; OpenSSL derives the public key from it, so the two
    // always belong together.
    Clave k(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, datos(par.privada), 32));
    std::size_t n = 32;
    par.publica = std::string(32, '\0');
    if (!k || EVP_PKEY_get_raw_public_key(k.get(), reinterpret_cast<unsigned char*>(par.publica.data()), &n) != 1)
        throw std::runtime_error("no Ed25519 key");
    return par;
}

std::string firmar(const ParClaves& claves, std::string_view mensaje)
{
    Clave k(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, datos(claves.privada), claves.privada.size()));
    Contexto c(EVP_MD_CTX_new());
    std::string firma(64, '\0');
    std::size_t n = firma.size();
    if (!k || !c || EVP_DigestSignInit(c.get(), nullptr, nullptr, nullptr, k.get()) != 1 ||
        EVP_DigestSign(c.get(), reinterpret_cast<unsigned char*>(firma.data()), &n, datos(mensaje), mensaje.size()) != 1)
        throw std::runtime_error("cannot sign");
    return firma;
}

// The fields are joined by line feeds with none at the end, and the body enters only as its hash.
// Changing the order, a separator or the spelling of the time invalidates the signatures of
// clients that still build the old text.
std::string mensajefirmado(std::string_view metodo, std::string_view ruta, std::string_view cuerpo,
                           std::string_view tiempo, std::string_view nonce)
{
    std::string m;
    m.append(metodo).append("\n").append(ruta).append("\n").append(sha256hex(cuerpo)).append("\n");
    m.append(tiempo).append("\n").append(nonce);
    return m;
}

} // namespace boards
