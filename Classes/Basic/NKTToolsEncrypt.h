#pragma once
// The program's own symmetric byte scrambler. It hides text from a casual look and nothing more:
// see EncryptKeys.h.

namespace tool {
struct EncryptData;
}

class NKTToolsEncrypt {
public:
    NKTToolsEncrypt();
    ~NKTToolsEncrypt();

    // The third argument is kept for callers that pass one; it changes nothing.
    void SetNewEncryptKey(int seed, int key, int ignored);

    // Both answer 1, or 0 (touching nothing) for a null pointer or a length of 0. Source and
    // destination may be the same buffer; any other overlap is not allowed.
    int EncryptUp(const unsigned char* source, unsigned char* destination,
                  unsigned long length) const;
    int DecryptUp(const unsigned char* source, unsigned char* destination,
                  unsigned long length) const;

private:
    int keyA_;
    int keyB_;
    int seed_;
};

namespace tool {

// A key pair: the scrambler's start state and its key.
struct EncryptData {
    int seed;
    int key;
};

// In place, with a scrambler set to the pair. 0 for a null pair or buffer and for a length of 0
// or below (nothing is touched); 1 otherwise.
int aEncryptChar(unsigned char* buffer, int length, EncryptData* pair);
int aDecryptChar(unsigned char* buffer, int length, EncryptData* pair);

} // namespace tool
