/* Reads one value of a header made by tesmora-tables --header, the way
 * firmware would: for the cross compilers, which only compile it.
 * -DTABLE_HEADER='"x.h"' -DTABLE=name -DTYPE=uint16_t */
#include TABLE_HEADER

#define CAT(a, b) a##b
#define XCAT(a, b) CAT(a, b)
#define LENGTH XCAT(TABLE, _LENGTH)

/* Fails to compile when the array does not have LENGTH elements. */
typedef char length_matches[sizeof TABLE / sizeof TABLE[0] == LENGTH ? 1 : -1];

long table_value(unsigned i);

long table_value(unsigned i) {
    if (i >= LENGTH) return -1;
#if defined(__AVR__) && defined(PGM_P)
    /* PROGMEM data is read from flash. */
    if (sizeof TABLE[0] == 1) return (long)(TYPE)pgm_read_byte(&TABLE[i]);
    if (sizeof TABLE[0] == 2) return (long)(TYPE)pgm_read_word(&TABLE[i]);
    return (long)(TYPE)pgm_read_dword(&TABLE[i]);
#else
    return (long)TABLE[i];
#endif
}
