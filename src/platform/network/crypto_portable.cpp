/*
 * Computes SHA-256, SHA-512 and Ed25519 using integer arithmetic alone. Both digests pad a full
 * copy of the message and run it block by block through a compression loop. The signature code is
 * built in layers: field numbers of sixteen limbs, curve points of four such numbers, and scalars
 * reduced modulo the group order L. Signing and verifying hash with sha512(), shrink the digest
 * with reduce(), multiply points with scalar_mult() and compare or return the 32-byte form that
 * pack_point() writes. Nothing is kept between calls; the constant tables are the only shared
 * data.
 */
#include "platform/network/crypto_portable.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform::portable {

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

// The round constants and first hash values: the fractional bits of the cube and square roots of the
// first primes.
constexpr u32 kK256[64] = {0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
constexpr u32 kH256[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr u64 kK512[80] = {0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull, 0x3956c25bf348b538ull, 0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull, 0xd807aa98a3030242ull, 0x12835b0145706fbeull, 0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull, 0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull, 0xc19bf174cf692694ull, 0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull, 0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull, 0x983e5152ee66dfabull, 0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull, 0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull, 0x06ca6351e003826full, 0x142929670a0e6e70ull, 0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull, 0x53380d139d95b3dfull, 0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull, 0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull, 0xd192e819d6ef5218ull, 0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull, 0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull, 0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull, 0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull, 0x682e6ff3d6b2b8a3ull, 0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull, 0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull, 0xca273eceea26619cull, 0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull, 0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull, 0x113f9804bef90daeull, 0x1b710b35131c471bull, 0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull, 0x431d67c49c100d4cull, 0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull};
constexpr u64 kH512[8] = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull, 0xa54ff53a5f1d36f1ull, 0x510e527fade682d1ull, 0x9b05688c2b3e6c1full, 0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull};

// n must lie strictly between 0 and the width of T, because a shift by the full width is
// undefined. The callers pass 2 to 25 for u32 and 1 to 61 for u64.
template <typename T> constexpr T rotr(T x, int n) { return static_cast<T>((x >> n) | (x << (sizeof(T) * 8 - n))); }

// Merkle-Damgard padding shared by both digests: the message, 0x80, zeros, then its length in bits
// big-endian in the last 8 (of 16 for SHA-512) bytes of a block.
std::string padded(std::string_view data, std::size_t block, std::size_t length_bytes)
{
    std::string m(data);
    m.push_back(static_cast<char>(0x80));
    // With 64-byte blocks and an 8-byte length, a 55-byte message needs no zeros and fills one
    // block, while a 56-byte message gets 63 zeros and takes two.
    while ((m.size() + length_bytes) % block != 0)
        m.push_back('\0');
    const u64 bits = static_cast<u64>(data.size()) * 8;
    // Bytes 8 and up of a 16-byte length are written as zero, since bits has only 64 bits and a
    // longer shift would be undefined.
    for (std::size_t i = length_bytes; i-- > 0;)
        m.push_back(i < 8 ? static_cast<char>((bits >> (8 * i)) & 0xff) : '\0');
    return m;
}

template <typename T> T load_be(const char* p)
{
    T v = 0;
    // The cast to u8 keeps a char of 0x80 or more from being sign-extended over the bytes already
    // read.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<T>((v << 8) | static_cast<u8>(p[i]));
    return v;
}

template <typename T> void store_be(std::string& out, T v)
{
    for (std::size_t i = sizeof(T); i-- > 0;)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Field arithmetic mod 2^255 - 19 in sixteen 16-bit limbs.
using Gf = std::array<i64, 16>;

// Limb 0 is the least significant one, so limb i weighs 2^(16 i). Limbs are signed 64-bit values
// and may leave the 16-bit range between carries.
constexpr Gf kGf0{};
constexpr Gf kGf1{1};
// The d of the curve equation -x^2 + y^2 = 1 + d x^2 y^2, used when a point is unpacked.
constexpr Gf kD{0x78a3, 0x1359, 0x4dca, 0x75eb, 0xd8ab, 0x4141, 0x0a4d, 0x0070,
                0xe898, 0x7779, 0x4079, 0x8cc7, 0xfe73, 0x2b6f, 0x6cee, 0x5203};
// Twice kD, reduced mod p = 2^255 - 19: doubling passes p, so the lowest limb is 2 * 0x78a3 + 19 =
// 0xf159. add_point() needs this multiple.
constexpr Gf kD2{0xf159, 0x26b2, 0x9b94, 0xebd6, 0xb156, 0x8283, 0x149a, 0x00e0,
                 0xd130, 0xeef3, 0x80f2, 0x198e, 0xfce7, 0x56df, 0xd9dc, 0x2406};
// kX and kY are the affine coordinates of the base point.
constexpr Gf kX{0xd51a, 0x8f25, 0x2d60, 0xc956, 0xa7b2, 0x9525, 0xc760, 0x692c,
                0xdc5c, 0xfdd6, 0xe231, 0xc0a4, 0x53fe, 0xcd6e, 0x36d3, 0x2169};
constexpr Gf kY{0x6658, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666,
                0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666};
// A square root of -1 mod p, which unpack_negative() uses to correct a root that is off by that
// factor.
constexpr Gf kI{0xa0b0, 0x4a0e, 0x1b27, 0xc4ee, 0xe478, 0xad2f, 0x1806, 0x2f43,
                0xd7a7, 0x3dfb, 0x0099, 0x2b4d, 0xdf0b, 0x4fc1, 0x2480, 0x2b83};

// Moves what exceeds 16 bits in each limb on to the next. Negative limbs work too: -1 becomes
// 65535 and takes 1 from the limb above. One pass may leave a limb out of range again, so callers
// run it two or three times.
void carry(Gf& o)
{
    for (int i = 0; i < 16; ++i) {
        o[i] += i64{1} << 16;
        const i64 c = o[i] >> 16;
        // The carry out of limb 15 weighs 2^256, which is 38 mod p, so it returns to limb 0 times
        // 38 (1 + 37). A limb 15 of 0x10000 becomes 0 and adds 38 to limb 0.
        o[(i + 1) * (i < 15)] += c - 1 + 37 * (c - 1) * (i == 15);
        o[i] -= c * 65536;
    }
}

// Swaps p and q when b is 1, in constant time.
void select(Gf& p, Gf& q, int b)
{
    // b must be 0 or 1: the mask is then all zeros or all ones, and the same operations run in
    // both cases.
    const i64 c = ~(i64{b} - 1);
    for (int i = 0; i < 16; ++i) {
        const i64 t = c & (p[i] ^ q[i]);
        p[i] ^= t;
        q[i] ^= t;
    }
}

// Writes the one representative below p as 32 little-endian bytes. The same field value can be
// held in many limb patterns, so comparing or taking parity has to go through here.
void pack(u8* o, const Gf& n)
{
    Gf t = n, m{};
    carry(t);
    carry(t);
    carry(t);
    // After the carries the value is below 2^256 = 2p + 38, so taking p off at most twice is
    // enough. The limbs of p are 0xffed, fourteen times 0xffff, and 0x7fff.
    for (int j = 0; j < 2; ++j) {
        m[0] = t[0] - 0xffed;
        for (int i = 1; i < 15; ++i) {
            m[i] = t[i] - 0xffff - ((m[i - 1] >> 16) & 1);
            m[i - 1] &= 0xffff;
        }
        m[15] = t[15] - 0x7fff - ((m[14] >> 16) & 1);
        const int b = static_cast<int>((m[15] >> 16) & 1);
        m[14] &= 0xffff;
        // b is the final borrow. With b = 0 the value was at least p and the difference in m is
        // taken; with b = 1 t stays as it was.
        select(t, m, 1 - b);
    }
    for (int i = 0; i < 16; ++i) {
        o[2 * i] = static_cast<u8>(t[i] & 0xff);
        o[2 * i + 1] = static_cast<u8>(t[i] >> 8);
    }
}

bool equal32(const u8* a, const u8* b)
{
    unsigned d = 0;
    for (int i = 0; i < 32; ++i)
        d |= static_cast<unsigned>(a[i] ^ b[i]);
    return d == 0;
}

// Compares the packed forms, because equal field values need not have equal limbs.
bool differ(const Gf& a, const Gf& b)
{
    u8 c[32], d[32];
    pack(c, a);
    pack(d, b);
    return !equal32(c, d);
}

u8 parity(const Gf& a)
{
    u8 d[32];
    pack(d, a);
    return d[0] & 1;
}

// Drops bit 255, which in a packed point holds the parity of x and not a part of y.
void unpack(Gf& o, const u8* n)
{
    for (int i = 0; i < 16; ++i)
        o[i] = n[2 * i] + (i64{n[2 * i + 1]} << 8);
    o[15] &= 0x7fff;
}

// Neither add() nor sub() carries, so their limbs can be wider than 16 bits or negative. mul() and
// pack() accept that after a few such steps, but long chains of sums would in time overflow the
// products.
Gf add(const Gf& a, const Gf& b)
{
    Gf o;
    for (int i = 0; i < 16; ++i)
        o[i] = a[i] + b[i];
    return o;
}

Gf sub(const Gf& a, const Gf& b)
{
    Gf o;
    for (int i = 0; i < 16; ++i)
        o[i] = a[i] - b[i];
    return o;
}

// Schoolbook product into 31 columns. The result may alias neither input because it is built in t
// and o.
Gf mul(const Gf& a, const Gf& b)
{
    i64 t[31] = {};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            t[i + j] += a[i] * b[j];
    // Column i + 16 weighs 2^256 times column i, hence the factor 38. Column 15 has no partner, as
    // the highest column is 30.
    for (int i = 0; i < 15; ++i)
        t[i] += 38 * t[i + 16];
    Gf o;
    for (int i = 0; i < 16; ++i)
        o[i] = t[i];
    carry(o);
    carry(o);
    return o;
}

Gf square(const Gf& a) { return mul(a, a); }

// Raises to p - 2 = 2^255 - 21, which is the inverse by Fermat's little theorem. Every bit of that
// exponent from 254 down is set except 2 and 4 (1 + 20 = 21), and c starts with bit 254 done. Zero
// gives zero.
Gf inverse(const Gf& i)
{
    Gf c = i;
    for (int a = 253; a >= 0; --a) {
        c = square(c);
        if (a != 2 && a != 4)
            c = mul(c, i);
    }
    return c;
}

// i^(2^252 - 3), the square-root step of decompression.
Gf pow2523(const Gf& i)
{
    Gf c = i;
    // The exponent has bits 251 to 0 set except bit 1; c = i already accounts for bit 251.
    for (int a = 250; a >= 0; --a) {
        c = square(c);
        if (a != 1)
            c = mul(c, i);
    }
    return c;
}

// Points of the curve in extended coordinates (X, Y, Z, T).
using Point = std::array<Gf, 4>;

// p += q, with x = X/Z, y = Y/Z and T = XY/Z. The formula also holds for equal points and for the
// neutral element, so scalar_mult() doubles with it. p and q may be the same object: all reads of
// q come before the first write to p.
void add_point(Point& p, const Point& q)
{
    const Gf a = mul(sub(p[1], p[0]), sub(q[1], q[0]));
    const Gf b = mul(add(p[0], p[1]), add(q[0], q[1]));
    const Gf c = mul(mul(p[3], q[3]), kD2);
    Gf d = mul(p[2], q[2]);
    d = add(d, d);
    const Gf e = sub(b, a), f = sub(d, c), g = add(d, c), h = add(b, a);
    p[0] = mul(e, f);
    p[1] = mul(h, g);
    p[2] = mul(g, f);
    p[3] = mul(e, h);
}

void swap_points(Point& p, Point& q, u8 b)
{
    for (int i = 0; i < 4; ++i)
        select(p[i], q[i], b);
}

// Divides out Z and stores y. As y is below 2^255 the top bit is free, and it takes the parity of
// x.
void pack_point(u8* r, const Point& p)
{
    const Gf zi = inverse(p[2]);
    const Gf tx = mul(p[0], zi), ty = mul(p[1], zi);
    pack(r, ty);
    r[31] ^= static_cast<u8>(parity(tx) << 7);
}

// Multiplies q by the 256-bit little-endian scalar s, one bit at a time from the top. q is a copy
// because it serves as the second ladder value.
Point scalar_mult(Point q, const u8* s)
{
    Point p{kGf0, kGf1, kGf1, kGf0};
    // After each round q - p is the original point. For the scalar 5 (binary 101) p goes from
    // neutral to 1, 2 and 5 times the point while q holds 2, 3 and 6 times it. Both branches of a
    // bit do the same additions; only the masked swaps differ.
    for (int i = 255; i >= 0; --i) {
        const u8 b = (s[i / 8] >> (i & 7)) & 1;
        swap_points(p, q, b);
        add_point(q, p);
        add_point(p, p);
        swap_points(p, q, b);
    }
    return p;
}

Point scalar_base(const u8* s) { return scalar_mult(Point{kX, kY, kGf1, mul(kX, kY)}, s); }

// The group order, little-endian.
constexpr i64 kL[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};

// r = x mod L, for x given as 64 signed byte-sized limbs.
void mod_l(u8* r, i64 x[64])
{
    // Clears limb i by subtracting x[i] * 16 L, shifted by i - 32 bytes. The top byte of L times
    // 16 is 256 in limb i - 1, which is exactly 1 in limb i.
    for (int i = 63; i >= 32; --i) {
        i64 c = 0;
        int j = i - 32;
        // Twenty limbs cover the sixteen low bytes of L and leave room for the carry; the bytes up
        // to the top one are zero. Adding 128 before the shift rounds the carry, keeping limbs in
        // -128 to 127.
        for (; j < i - 12; ++j) {
            x[j] += c - 16 * x[i] * kL[j - (i - 32)];
            c = (x[j] + 128) >> 8;
            x[j] -= c * 256;
        }
        x[j] += c;
        x[i] = 0;
    }
    // L is a little above 2^252, so x[31] >> 4 estimates how many times it still fits.
    i64 c = 0;
    for (int j = 0; j < 32; ++j) {
        x[j] += c - (x[31] >> 4) * kL[j];
        c = x[j] >> 8;
        x[j] &= 255;
    }
    // c is now 0 or -1. At -1 one L too many was taken off, and this puts it back.
    for (int j = 0; j < 32; ++j)
        x[j] -= c * kL[j];
    for (int i = 0; i < 32; ++i) {
        x[i + 1] += x[i] >> 8;
        r[i] = static_cast<u8>(x[i] & 255);
    }
}

// A 64-byte digest reduced mod L, into its first 32 bytes.
void reduce(u8* r)
{
    i64 x[64];
    for (int i = 0; i < 64; ++i)
        x[i] = r[i];
    // The digest is already copied to x, and clearing all 64 bytes leaves the upper half zero
    // after mod_l() fills the lower.
    std::memset(r, 0, 64);
    mod_l(r, x);
}

// The length is lost here, so callers check sizes before they index the result.
const u8* bytes(std::string_view s) { return reinterpret_cast<const u8*>(s.data()); }

// The secret scalar (clamped) and the nonce prefix of a seed.
std::string expanded(std::string_view seed)
{
    std::string d = sha512(seed);
    // Clearing the low three bits makes the scalar a multiple of 8. Byte 31 then gets bit 255
    // cleared and bit 254 set. Bytes 32 to 63, the prefix, stay untouched.
    d[0] = static_cast<char>(static_cast<u8>(d[0]) & 248);
    d[31] = static_cast<char>((static_cast<u8>(d[31]) & 127) | 64);
    return d;
}

// -P of a packed point; false when the bytes are not a point.
bool unpack_negative(Point& r, const u8* p)
{
    r[2] = kGf1;
    unpack(r[1], p);
    // The curve equation solved for x^2 gives (y^2 - 1) / (d y^2 + 1); num and den are its two
    // parts.
    Gf num = square(r[1]);
    Gf den = mul(num, kD);
    num = sub(num, r[2]);
    den = add(r[2], den);
    const Gf den2 = square(den), den4 = square(den2), den6 = mul(den4, den2);
    // The candidate root is num den^3 (num den^7)^(2^252 - 3), which avoids a separate inversion.
    Gf t = mul(mul(den6, num), den);
    t = pow2523(t);
    t = mul(mul(mul(t, num), den), den);
    r[0] = mul(t, den);
    Gf check = mul(square(r[0]), den);
    // The candidate squared may be -num/den instead of num/den; multiplying by kI repairs that. If
    // the second check fails too, x^2 has no root and the bytes are refused.
    if (differ(check, num))
        r[0] = mul(r[0], kI);
    check = mul(square(r[0]), den);
    if (differ(check, num))
        return false;
    // Equal parity means this is the x of P itself, so it is negated: the caller wants -P.
    if (parity(r[0]) == (p[31] >> 7))
        r[0] = sub(kGf0, r[0]);
    r[3] = mul(r[0], r[1]);
    return true;
}

} // namespace

std::string sha256(std::string_view data)
{
    const std::string m = padded(data, 64, 8);
    u32 h[8];
    std::memcpy(h, kH256, sizeof h);
    for (std::size_t at = 0; at < m.size(); at += 64) {
        u32 w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = load_be<u32>(m.data() + at + 4 * i);
        for (int i = 16; i < 64; ++i) {
            const u32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const u32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // k is the eighth working variable, as h already names the chained state.
        u32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 64; ++i) {
            const u32 t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK256[i] + w[i];
            const u32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The order matters: each variable takes its neighbour's old value before that one is
            // overwritten.
            k = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        // Sums wrap modulo 2^32 by unsigned arithmetic, as the digest requires.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
    }
    std::string out;
    for (const u32 v : h)
        store_be(out, v);
    return out;
}

// Same structure as sha256() with 64-bit words, 128-byte blocks, 80 rounds and its own rotation
// counts.
std::string sha512(std::string_view data)
{
    const std::string m = padded(data, 128, 16);
    u64 h[8];
    std::memcpy(h, kH512, sizeof h);
    for (std::size_t at = 0; at < m.size(); at += 128) {
        u64 w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = load_be<u64>(m.data() + at + 8 * i);
        for (int i = 16; i < 80; ++i) {
            const u64 s0 = rotr(w[i - 15], 1) ^ rotr(w[i - 15], 8) ^ (w[i - 15] >> 7);
            const u64 s1 = rotr(w[i - 2], 19) ^ rotr(w[i - 2], 61) ^ (w[i - 2] >> 6);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        u64 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 80; ++i) {
            const u64 t1 = k + (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + ((e & f) ^ (~e & g)) + kK512[i] + w[i];
            const u64 t2 = (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
            k = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
    }
    std::string out;
    for (const u64 v : h)
        store_be(out, v);
    return out;
}

std::string ed25519_public_key(std::string_view private_key)
{
    if (private_key.size() != 32)
        return {};
    const std::string d = expanded(private_key);
    u8 pk[32];
    // Only the first 32 bytes of d, the clamped scalar, are read.
    pack_point(pk, scalar_base(bytes(d)));
    return std::string(reinterpret_cast<const char*>(pk), 32);
}

std::string ed25519_sign(std::string_view private_key, std::string_view message)
{
    if (private_key.size() != 32)
        return {};
    const std::string d = expanded(private_key);
    const std::string public_key = ed25519_public_key(private_key);
    // r = H(prefix || M) mod L; R = rB; S = r + H(R || A || M) a mod L.
    std::string rh = sha512(d.substr(32) + std::string(message));
    u8 r[64];
    std::memcpy(r, rh.data(), 64);
    reduce(r);
    u8 signature[64];
    pack_point(signature, scalar_base(r));
    std::string hh = sha512(std::string(reinterpret_cast<const char*>(signature), 32) + public_key + std::string(message));
    u8 h[64];
    std::memcpy(h, hh.data(), 64);
    reduce(h);
    // Builds r + h * a as plain column sums. The highest index is 62, and a column holds at most
    // 32 products of two bytes, far below the i64 limit; mod_l() does the carrying.
    i64 x[64] = {};
    for (int i = 0; i < 32; ++i)
        x[i] = r[i];
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            x[i + j] += i64{h[i]} * static_cast<u8>(d[j]);
    mod_l(signature + 32, x);
    return std::string(reinterpret_cast<const char*>(signature), 64);
}

bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature)
{
    if (public_key.size() != 32 || signature.size() != 64)
        return false;
    // S must be below L: a larger one would let a second signature stand for the same message.
    const u8* s = bytes(signature) + 32;
    // Compares from the most significant byte: the first smaller byte accepts, a larger one
    // refuses. S equal to L reaches i = 0 without a difference and is refused as well.
    for (int i = 31; i >= 0; --i) {
        if (s[i] < kL[i])
            break;
        if (s[i] > kL[i] || i == 0)
            return false;
    }
    Point q;
    if (!unpack_negative(q, bytes(public_key)))
        return false;
    std::string hh = sha512(std::string(signature.substr(0, 32)) + std::string(public_key) + std::string(message));
    u8 h[64];
    std::memcpy(h, hh.data(), 64);
    reduce(h);
    // Computes h(-A) + S B, which equals R for a valid signature. Using -A turns the subtraction
    // into the addition available here.
    Point p = scalar_mult(q, h);
    add_point(p, scalar_base(s));
    u8 t[32];
    pack_point(t, p);
    return equal32(t, bytes(signature));
}

} // namespace platform::portable
