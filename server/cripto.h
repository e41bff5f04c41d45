#pragma once

// The few pieces of cryptography the boards need, over OpenSSL's libcrypto: SHA-256, base64, random bytes
// and Ed25519 signatures (verified by the server; made by the tests and the load test as a client would).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace boards {

std::string sha256hex(std::string_view bytes);
std::string base64(std::string_view bytes);
// Standard base64 with padding; nothing when the text is not exactly that.
std::optional<std::string> desdebase64(std::string_view text);
// `n` bytes from the system's random source, raw or as lowercase hexadecimal.
std::string aleatoriobytes(std::size_t n);
std::string aleatoriohex(std::size_t n);
std::uint64_t aleatorio64();

// True when `firma` (64 raw bytes) is the Ed25519 signature of `mensaje` by `clave` (32 raw bytes).
bool firmavalida(std::string_view clave, std::string_view mensaje, std::string_view firma);

// A key pair, as a player's game makes it: the 32-byte private seed and the 32-byte public key.
struct ParClaves {
    std::string privada;
    std::string publica;
};
ParClaves nuevasclaves();
std::string firmar(const ParClaves& claves, std::string_view mensaje);

// What a request's signature covers: METHOD, PATH (with its query), hex SHA-256 of the body, TIME, NONCE.
std::string mensajefirmado(std::string_view metodo, std::string_view ruta, std::string_view cuerpo,
                           std::string_view tiempo, std::string_view nonce);

} // namespace boards
