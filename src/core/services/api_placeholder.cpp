// placeholder until the first client lands
