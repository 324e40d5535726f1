// hashname TEXT...: prints the name hash of each text as the game computes it,
// for authoring content (statistics files, map records, animation tables).
// One line per text: the text, the decimal value, the hexadecimal value.

#include <cstdio>
#include <cstring>

#include "game/core/name_hash.h"

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: hashname TEXT...\n"
                        "prints each text's name hash in decimal and hexadecimal\n");
        return 2;
    }
    for (int i = 1; i < argc; i++) {
        unsigned h = HashString(argv[i]);
        printf("%s\t%u\t0x%08x\n", argv[i], h, h);
    }
    return 0;
}
