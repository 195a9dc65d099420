// The page around the game: the loading screen, the fullscreen button, the photo the game just
// saved, the phone's back key, silence while the page is hidden, and the app's offline files.
// The game's own side (command line, kept files, photos) is in runtime.js.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  const loading = $("loading"), bar = $("bar").firstElementChild, status = $("status");

  // Nothing over the game opens a menu, selects or scrolls.
  for (const type of ["contextmenu", "selectstart", "dragstart"])
    document.addEventListener(type, (event) => event.preventDefault());
  document.addEventListener("touchmove", (event) => event.preventDefault(), { passive: false });
  document.addEventListener("gesturestart", (event) => event.preventDefault());

  function note(text, seconds) {
    const box = $("note");
    box.textContent = text;
    box.classList.remove("hidden");
    clearTimeout(note.timer);
    note.timer = setTimeout(() => box.classList.add("hidden"), (seconds || 6) * 1000);
  }

  window.Module = {
    canvas: canvas,
    // "Downloading data... (1234/5678)" while the game's files arrive.
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) bar.style.width = Math.round((100 * Number(m[1])) / Number(m[2])) + "%";
      else if (text) bar.style.width = "100%";
    },
    monitorRunDependencies(left) {
      if (left === 0) bar.style.width = "100%";
    },
    // The first frame is on the canvas: the loading screen goes.
    onFirstFrame() {
      window.velvetinaFirstFrameMs = performance.now();  // since the navigation began
      loading.classList.add("hidden");
      console.log("page: first frame drawn " + Math.round(window.velvetinaFirstFrameMs) + " ms after navigation");
    },
    onGameEnded(code) {
      window.velvetinaExitStatus = code;
      console.log("page: the game ended with status " + code);
      $("ended").classList.remove("hidden");  // the canvas is empty now: the game's colours and a replay
    },
    onStorageFailed(text) {
      note("Your choices and photos cannot be kept in this window.", 8);
    },
    onPhoto: offerPhoto,
    onAbort(what) {
      status.textContent = "The game could not start.";
    },
  };

  $("ended").querySelector("button").addEventListener("click", () => location.reload());

  // Fullscreen where the browser allows it (not inside an installed app, which has the whole screen).
  const full = $("fullscreen");
  const standalone = matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches;
  if (document.fullscreenEnabled && !standalone) full.classList.remove("hidden");
  full.addEventListener("click", async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else {
        await document.documentElement.requestFullscreen({ navigationUI: "hide" });
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
      }
    } catch (error) {
      console.log("page: no fullscreen here (" + error.message + ")");
    }
  });
  document.addEventListener("fullscreenchange", () => full.classList.toggle("on", !!document.fullscreenElement));

  // The photo the game saved: a tap shares the file where the system can, else downloads it under
  // its album name (Image.png, Image-1.png, ...).
  let shownPhoto = null;
  function offerPhoto(file) {
    const button = $("photo");
    if (shownPhoto) URL.revokeObjectURL(shownPhoto.url);
    shownPhoto = { file, url: URL.createObjectURL(file) };
    button.querySelector("img").src = shownPhoto.url;
    button.classList.remove("hidden");
    clearTimeout(offerPhoto.timer);
    offerPhoto.timer = setTimeout(() => button.classList.add("hidden"), 20000);
  }
  $("photo").addEventListener("click", async () => {
    if (!shownPhoto) return;
    const { file, url } = shownPhoto;
    $("photo").classList.add("hidden");
    if (navigator.canShare && navigator.canShare({ files: [file] })) {
      try {
        await navigator.share({ files: [file], title: "Velvetina" });
        console.log("page: photo " + file.name + " shared");
        return;
      } catch (error) {
        if (error.name === "AbortError") return;
      }
    }
    const link = document.createElement("a");
    link.href = url;
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    console.log("page: photo " + file.name + " offered as a download");
  });

  // The phone's back (the browser's back) opens the game's exit panel, as Escape does: the page
  // keeps one history entry of its own to come back to.
  history.replaceState({ velvetina: "base" }, "");
  history.pushState({ velvetina: "game" }, "");
  addEventListener("popstate", () => {
    history.pushState({ velvetina: "game" }, "");
    if (Module._page_press_back) Module._page_press_back();
  });

  // A hidden page is silent at once (the game pauses itself on its next frame).
  document.addEventListener("visibilitychange", () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (document.hidden) context.suspend().catch(() => {});
    else context.resume().catch(() => {});
  });

  // Installed as an app, the game's files come from the service worker's cache when offline.
  if ("serviceWorker" in navigator && location.protocol !== "file:" && !/[?&]sw=0/.test(location.search)) {
    addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((error) => console.log("page: no offline files (" + error.message + ")"));
    });
  }
})();
