// The item information box background. A stand-in description: the client runs this technique as
// a built-in routine and does not read this text; the file has to exist.
//
// technique Mask  one pass: the box's off-screen picture as the sprite draws it (texture x colour)
