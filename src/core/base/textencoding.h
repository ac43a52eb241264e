#pragma once

// The byte encoding a text file was read in, so it can be written back the
// same way: UTF-8 when the bytes are valid UTF-8, else Latin-1 (one byte per
// character).
enum class TextEncoding {
    Utf8,
    Latin1,
};
