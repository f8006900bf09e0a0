// The bench's designs, computed away from the page so that typing never
// waits for a large table. Runs after the module's own script; says when its
// module is loaded, so that the page knows it can take over at once.
"use strict";
const ready = TesmoraModule();
ready.then(() => self.postMessage({ loaded: true }));
self.onmessage = async (event) => {
  const module = await ready;
  const { id, args } = event.data;
  let result;
  try {
    result = module.design(args);
  } catch (error) {
    result = { status: "crash", message: String(error) };
  }
  self.postMessage({ id, result });
};
