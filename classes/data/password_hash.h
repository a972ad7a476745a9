// Password hashing for math:crypt: the "$apr1$" variant of MD5-crypt and the
// alphabet of password-hash salts.
#ifndef ZORVEL_CLASSES_DATA_PASSWORD_HASH_H
#define ZORVEL_CLASSES_DATA_PASSWORD_HASH_H

// The 64 characters of generated salts and of hash texts.
extern const char password_hash_alphabet[65];

// The "$apr1$" hash of password with salt: a leading "$apr1$" of the salt is
// skipped and the salt taken up to "$", at most 8 characters. The result is
// "$apr1$", the salt, "$" and 22 hash characters, in collected memory.
const char* apr1_md5_crypt(const char* password, const char* salt);

#endif
