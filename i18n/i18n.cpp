// The library exists to carry the compiled translations as resources.
