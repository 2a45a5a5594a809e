#!/bin/sh
# CPack's strip for the package: as Debian's dh_strip does, the compiler's
# .comment and .note sections go too (plain strip keeps them).
exec strip --remove-section=.comment --remove-section=.note "$@"
