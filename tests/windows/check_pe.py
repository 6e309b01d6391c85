#!/usr/bin/python3
"""Checks agrolik.exe as a Windows program file: GUI subsystem, x64, the icon group,
the version information, the manifest and that it imports nothing but Windows's
own DLLs. Usage: check_pe.py build-win/agrolik.exe [page/stale.js]"""
import re
import struct
import sys
import xml.etree.ElementTree as ET

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = {16, 32, 48, 64, 128, 256}
# Windows itself, and the C runtime every Windows has (mingw-w64 links msvcrt.dll).
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "shlwapi.dll", "ole32.dll", "oleaut32.dll", "msvcrt.dll", "ws2_32.dll",
    "winmm.dll",  # the alarm's sound with the window closed (MCI)
}

results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(f"{'ok  ' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""))


def resources(pe, type_id):
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            for name in entry.directory.entries:
                for lang in name.directory.entries:
                    rva, size = lang.data.struct.OffsetToData, lang.data.struct.Size
                    yield name.id, lang.id, pe.get_data(rva, size)


def main():
    exe = sys.argv[1]
    constants = sys.argv[2] if len(sys.argv) > 2 else "page/stale.js"
    maker = re.search(r"ADRES_TWORCY\s*=\s*'([^']*)'", open(constants, encoding="utf-8").read()).group(1)
    pe = pefile.PE(exe)

    check("x64 program", pe.FILE_HEADER.Machine == 0x8664, hex(pe.FILE_HEADER.Machine))
    check("GUI subsystem (no console)", pe.OPTIONAL_HEADER.Subsystem == 2, str(pe.OPTIONAL_HEADER.Subsystem))

    # --- icon group 32512: six PNG images, 16 to 256 pixels, 32 bits per pixel
    groups = {rid: data for rid, _, data in resources(pe, RT_GROUP_ICON)}
    icons = {rid: data for rid, _, data in resources(pe, RT_ICON)}
    check("one icon group, id 32512", list(groups) == [32512], str(list(groups)))
    if 32512 in groups:
        data = groups[32512]
        _, kind, count = struct.unpack_from("<HHH", data, 0)
        sizes, png_ok, depth_ok = set(), True, True
        for i in range(count):
            w, h, _, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
            side = w or 256
            sizes.add(side)
            depth_ok &= bits == 32 and (h or 256) == side
            image = icons.get(icon_id, b"")
            png = image[:8] == b"\x89PNG\r\n\x1a\n"
            ihdr = struct.unpack(">IIBB", image[16:26]) if png else None
            png_ok &= png and ihdr == (side, side, 8, 6) and len(image) == size
        check("icon group holds six images", kind == 1 and count == 6, f"type {kind}, {count} images")
        check("icon sizes 16, 32, 48, 64, 128, 256", sizes == ICON_SIZES, str(sorted(sizes)))
        check("icons are 32-bit", depth_ok)
        check("each icon image is an RGBA PNG of its size", png_ok)

    # --- version information
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    check("FileVersion number 2.0.0.0",
          fixed is not None and (fixed.FileVersionMS, fixed.FileVersionLS) == (0x00020000, 0))
    check("ProductVersion number 2.0.0.0",
          fixed is not None and (fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x00020000, 0))
    strings, tables, translations = {}, [], []
    for info in getattr(pe, "FileInfo", [[]])[0] if hasattr(pe, "FileInfo") else []:
        if getattr(info, "Key", b"") == b"StringFileInfo":
            for table in info.StringTable:
                tables.append(table.LangID)
                strings.update({k.decode(): v.decode("utf-8") for k, v in table.entries.items()})
        elif getattr(info, "Key", b"") == b"VarFileInfo":
            for var in info.Var:
                translations.extend(v.decode() if isinstance(v, bytes) else v for v in var.entry.values())
    want = {"FileVersion": "2.0.0", "ProductVersion": "2.0.0", "FileDescription": "Agrolik",
            "ProductName": "Agrolik", "CompanyName": maker}
    for key, value in want.items():
        check(f"{key} is {value!r}", strings.get(key) == value, repr(strings.get(key)))
    copyright_text = strings.get("LegalCopyright", "")
    print("     LegalCopyright:", copyright_text)
    check("LegalCopyright credits Bigpoint GmbH and says fan site",
          "Bigpoint GmbH" in copyright_text and "fanowsk" in copyright_text, repr(copyright_text))
    check("string table is language-neutral Unicode (000004b0)", tables == [b"000004b0"], str(tables))
    check("translation 0x0000 0x04b0", translations == ["0x0000 0x04b0"], str(translations))

    # --- manifest: the common controls 6.0 dependency and nothing else
    manifests = list(resources(pe, RT_MANIFEST))
    check("one manifest, id 1", [m[0] for m in manifests] == [1], str([m[0] for m in manifests]))
    if manifests:
        text = manifests[0][2].decode("utf-8")
        print("     manifest:", " ".join(text.split()))
        root = ET.fromstring(text)
        ns = "{urn:schemas-microsoft-com:asm.v1}"
        children = [child.tag for child in root]
        ids = root.findall(f"{ns}dependency/{ns}dependentAssembly/{ns}assemblyIdentity")
        check("manifest holds one dependency only", children == [f"{ns}dependency"], str(children))
        check("on Microsoft.Windows.Common-Controls 6.0.0.0",
              len(ids) == 1 and ids[0].get("name") == "Microsoft.Windows.Common-Controls"
              and ids[0].get("version") == "6.0.0.0" and ids[0].get("publicKeyToken") == "6595b64144ccf1df")
        check("no DPI awareness or execution level declared",
              not re.search(r"dpiAware|dpiAwareness|requestedExecutionLevel|trustInfo", text))

    # --- imports: Windows only
    imported = sorted({entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])})
    delayed = sorted({entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])})
    print("     imports:", ", ".join(imported + delayed))
    foreign = [dll for dll in imported + delayed if dll not in SYSTEM_DLLS]
    check("imports only Windows's own DLLs", not foreign, ", ".join(foreign))
    check("no WebView2Loader.dll or C++ runtime DLL",
          not any(d.startswith(("webview2", "libstdc++", "libgcc", "libwinpthread")) for d in imported + delayed))

    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
