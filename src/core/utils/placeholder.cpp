// replaced as the helpers are written
