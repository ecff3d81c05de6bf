// Widget images and the minimap. A stand-in description: the client runs this technique as a
// built-in routine and does not read this text; the file has to exist.
//
// technique Minimap  one pass: the image as the sprite draws it (texture x colour)
