// MD5 message digest, base64 encoding and decoding, and the keyed text
// scrambler used by encrypt/decrypt.
#pragma once

#include <cstddef>
#include <cstdint>

struct md5_context {
    uint32_t state[4];   // A, B, C, D
    uint32_t count[2];   // bit count, low word first
    unsigned char buffer[64];
};

void md5_init(md5_context* ctx);
void md5_update(md5_context* ctx, const unsigned char* data, size_t len);
// Writes the 16-byte digest and clears the context.
void md5_final(unsigned char digest[16], md5_context* ctx);
// One 64-byte block into the state.
void md5_transform(uint32_t state[4], const unsigned char block[64]);
// 32-bit words to little-endian bytes (len is the byte count, a multiple of 4).
void md5_encode(unsigned char* out, const uint32_t* in, size_t len);
// Little-endian bytes to 32-bit words (len is the byte count, a multiple of 4).
void md5_decode(uint32_t* out, const unsigned char* in, size_t len);

// The 16-byte digest of len bytes of data (null data: of nothing).
void md5_digest(const void* data, size_t len, unsigned char digest[16]);
// out (33 bytes): 32 lower-case hex digits of the digest and a terminator.
char* md5_hex(const unsigned char digest[16], char* out);
// out (33 bytes): the MD5 text of len bytes of data.
char* md5_string(char* out, const void* data, size_t len);
// The MD5 text of the whole file read in binary mode into out (33 bytes).
// False, with the first 32 bytes of out cleared, when the file cannot be
// read or is empty.
int16_t md5_of_file(const char* path, char* out);

// Replaces the first three bytes of group by their four base64 chars.
void base64_encode_group(unsigned char group[4]);

// Base64 text of len bytes of data as a new heap string stored in *out and
// returned. line_len below 4: no breaks; otherwise rounded up to a multiple
// of 4 and a break ("\r\n" with crlf, else "\n") after every full line.
// Null when *out is not null on entry or the arguments are unusable.
char* EncodeString64(const unsigned char* data, char** out, int len, int line_len, int16_t crlf);

// Decodes base64 text into a new zero-terminated heap buffer stored in *out;
// returns the byte count. Characters outside the alphabet are skipped.
// 0 and nothing allocated for a null text, a non-null *out or a text of 3
// chars or fewer.
int DecodeString64(const char* text, char** out);

// Sum of each key char (signed byte) times its 0-based position, wrapping
// modulo 2^32; the first char when the sum is 0; 0 for a null key.
int32_t text_checksum(const char* key);

// XORs len bytes of buf with the key and the runtime generator's stream in
// place; the caller seeds the generator with text_checksum(key) first, and
// the same call on the scrambled bytes restores them. Null for a null buf;
// buf unchanged for a null or empty key.
char* scramble_text(char* buf, int len, const char* key);
