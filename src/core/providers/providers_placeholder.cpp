// placeholder until the first provider lands
