// Anchor of the game library; every subsystem folder adds its own sources.
