file(WRITE ${OUTPUT} "placeholder")
