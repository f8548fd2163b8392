// placeholder until the first database lands
