"""The data lines of a KNMI hourly file, read by column name."""
import zipfile


def hour_lines(path):
    """Each data line of the (zipped) file as {column: text}, in file order."""
    with zipfile.ZipFile(path) as archive:
        text = archive.read(archive.namelist()[0]).decode("latin-1")
    names = None
    for line in text.splitlines():
        stripped = line.lstrip("# ").rstrip()
        if names is None:
            if stripped.startswith("STN,YYYYMMDD"):
                names = [name.strip() for name in stripped.split(",")]
            continue
        if line.strip():
            yield dict(zip(names, (field.strip() for field in line.split(","))))
