# Sources of the terminal back end: target_sources(kv_tv PRIVATE ...).
