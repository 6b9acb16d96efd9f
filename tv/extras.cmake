# Sources of the file dialog, help and object streams: target_sources(kv_tv PRIVATE ...).
