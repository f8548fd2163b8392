// replaced as the back end is written
