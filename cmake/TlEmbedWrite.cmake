# Writes TL_EMBED_OUTPUT: the bytes of TL_EMBED_INPUT as the array TL_EMBED_SYMBOL and its size.
file(READ "${TL_EMBED_INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${TL_EMBED_OUTPUT}"
  "// Generated from ${TL_EMBED_INPUT}.\n"
  "extern const unsigned char ${TL_EMBED_SYMBOL}[];\n"
  "extern const unsigned long ${TL_EMBED_SYMBOL}Size;\n"
  "alignas (16) const unsigned char ${TL_EMBED_SYMBOL}[] = {\n${bytes}\n};\n"
  "const unsigned long ${TL_EMBED_SYMBOL}Size = ${size};\n")
