# Sources of the classic classes and the headless back end: target_sources(kv_tv PRIVATE ...).
