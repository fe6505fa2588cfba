"""The page of dagwaarde-reeks --pagina as a reader sees it: made against the
stand-ins, opened from the file system in headless Chromium driven by
Selenium. No console error and no request to any host; every picture
loaded, with a text that says its grades; the grades, costs and odds shown
equal the CSV rows of the runs the page is made of; no sideways scrolling
at 390 px; every link reachable by keyboard; a place name with markup in
it shown as text; axe-core finds no violation; the Nu HTML Checker (the
W3C's validator) finds no error or warning, also in a page of all three
variants. Screenshots at phone and desktop width are left in SCREENSHOTS
for a person to look at.

Usage: pagina_browser_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA NODE_MODULES SCREENSHOTS
(NODE_MODULES: where npm installed tests/browser/package-lock.json)
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import pagina_harness as harness

PROGRAM = DATA = MODULES = SCREENSHOTS = None
DAYS = ("ma", "di", "wo", "do", "vr", "za", "zo")
MONTHS = ("jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec")


def day_name(date):
    """'2026-06-10' as the page writes it: 'wo 10 jun'."""
    import datetime
    day = datetime.date.fromisoformat(date)
    return f"{DAYS[day.weekday()]} {day.day} {MONTHS[day.month - 1]}"


def percent(text):
    return "onbekend" if text == "" else f"{int(float(text) + 0.5)} %"


def rows(path):
    with open(path, newline="", encoding="utf-8") as table:
        return list(csv.DictReader(table))


def browser(width, height=900):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     f"--window-size={width},{height}", "--hide-scrollbars", "--lang=nl",
                     "--disable-background-networking", "--disable-component-update", "--no-first-run"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    sized(driver, width, height)
    return driver


def sized(driver, width, height):
    """The page's width and height in CSS pixels, as a phone's or a desktop's
    (a window cannot be narrower than 500 px)."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})


class InTheBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.services = harness.Services(DATA)
        cls.folder = tempfile.mkdtemp(prefix="dagwaarde-pagina-browser-")
        env = harness.environment(cls.services, cls.folder)
        harness.log_mornings(PROGRAM, cls.services, env)
        cls.page = os.path.join(cls.folder, "pagina")
        done = harness.run(PROGRAM, cls.services, env, "--pagina", cls.page, "--station", "260",
                           "--plaats", harness.MARKUP_POSTCODE)
        assert done.returncode == 0, done.stderr.decode()
        cls.url = "file://" + os.path.join(cls.page, "index.html")
        cls.all_variants = os.path.join(cls.folder, "alle-versies")
        done = harness.run(PROGRAM, cls.services, env, "--pagina", cls.all_variants, "--station", "260",
                           "--versie", "alle")
        assert done.returncode == 0, done.stderr.decode()
        cls.phone = browser(390)
        cls.phone.get(cls.url)

    @classmethod
    def tearDownClass(cls):
        cls.phone.quit()
        cls.services.close()
        if os.environ.get("PAGINA_BEWAREN"):
            print("pagina bewaard in", cls.page)
        else:
            shutil.rmtree(cls.folder)

    def part(self, name):
        return rows(os.path.join(self.page, name))

    def test_nothing_is_asked_of_any_host_and_nothing_fails(self):
        # Only the page and its own pictures: no other file either (an <img
        # src=x> made of a name would ask for one).
        own = {"file://" + os.path.join(self.page, name) for name in os.listdir(self.page)
               if name == "index.html" or name.endswith(".png")}
        asked = set()
        for entry in self.phone.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                asked.add(message["params"]["request"]["url"].split("#")[0])
        self.assertTrue(asked)
        self.assertLessEqual(asked, own)
        errors = [entry for entry in self.phone.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def test_every_picture_is_loaded_and_says_its_grades(self):
        pictures = self.phone.find_elements(By.TAG_NAME, "img")
        self.assertEqual(len(pictures), 2 * 3 + 2)
        for picture in pictures:
            self.assertTrue(self.phone.execute_script("return arguments[0].complete && arguments[0].naturalWidth > 0",
                                                      picture), picture.get_attribute("src"))
            self.assertGreater(len(picture.get_attribute("alt")), 40)
            # Its size given as the picture's own, so that the page keeps its place while it loads.
            self.assertEqual([int(picture.get_dom_attribute(side)) for side in ("width", "height")],
                             self.phone.execute_script("return [arguments[0].naturalWidth, arguments[0].naturalHeight]",
                                                       picture), picture.get_attribute("src"))
        # A field map's text says per day its most frequent grade and its range.
        for name in ("land", "weekend"):
            alt = self.phone.find_element(By.CSS_SELECTOR, f'img[src="{name}.png"]').get_attribute("alt")
            by_day = {}
            for row in self.part(name + ".csv"):
                if row["dagwaarde"].isdigit():
                    by_day.setdefault(row["datum"], []).append(int(row["dagwaarde"]))
            self.assertTrue(by_day)
            for date, grades in by_day.items():
                most = max(sorted(set(grades)), key=grades.count)
                self.assertIn(f"{day_name(date)} meestal {most} (van {min(grades)} tot {max(grades)})", alt)
        for n in (1, 2):
            alt = self.phone.find_element(By.CSS_SELECTOR, f'img[src="verwachting-{n}.png"]').get_attribute("alt")
            for row in self.part(f"verwachting-{n}.csv"):
                self.assertIn(f"{day_name(row['datum'])} {row['dagwaarde']}", alt)
            alt = self.phone.find_element(By.CSS_SELECTOR, f'img[src="kansen-{n}.png"]').get_attribute("alt")
            for row in self.part(f"kansen-{n}.csv"):
                self.assertIn(f"{day_name(row['datum'])} {percent(row['kans_7_of_hoger'])} kans op 7 of hoger", alt)

    def table_rows(self, section, heading):
        """The body rows of the table after the heading `heading` in the section, as texts."""
        table = self.phone.find_element(
            By.XPATH, f'//section[@id="{section}"]//h3[.="{heading}"]/following-sibling::table[1]')
        return [[cell.get_attribute("textContent") for cell in row.find_elements(By.XPATH, "./th|./td")]
                for row in table.find_elements(By.CSS_SELECTOR, "tbody tr")]

    def test_the_figures_shown_are_those_of_the_csv(self):
        for n in (1, 2):
            section = f"plaats-{n}"
            odds = {row["datum"]: row for row in self.part(f"kansen-{n}.csv")}
            forecast = self.part(f"verwachting-{n}.csv")
            shown = self.table_rows(section, "Vandaag en de komende dagen")
            self.assertEqual(len(shown), len(forecast))
            for row, (day, grade, why, chance, normal) in zip(forecast, shown):
                self.assertEqual((day, grade), (day_name(row["datum"]), row["dagwaarde"]))
                costs = {field: int(row["aftrek_" + field]) for field in ("nbw", "wind", "neerslag", "mist")}
                self.assertEqual(why.count("−"), sum(1 for cost in costs.values() if cost > 0), why)
                for cost in costs.values():
                    if cost > 0:
                        self.assertIn(f"−{cost}", why)
                self.assertEqual(chance, percent(odds[row["datum"]]["kans_7_of_hoger"]))
                self.assertEqual(normal, percent(odds[row["datum"]]["normaal_7_of_hoger"]))
            weekend = [row for row in forecast if day_name(row["datum"])[:2] in ("za", "zo")]
            self.assertEqual([r[:2] for r in self.table_rows(section, "Het weekend")],
                             [[day_name(row["datum"]), row["dagwaarde"]] for row in weekend])
            observed = self.part(f"waargenomen-{n}.csv")
            self.assertEqual(len(observed), 30)
            details = self.phone.find_element(By.XPATH, f'//section[@id="{section}"]//details//tbody')
            self.assertEqual([[c.get_attribute("textContent") for c in r.find_elements(By.XPATH, "./th|./td")][:2]
                              for r in details.find_elements(By.TAG_NAME, "tr")],
                             [[day_name(row["datum"]), row["dagwaarde"] or "–"] for row in observed])
            record = {int(row["vooruit"]): row for row in self.part(f"toets-{n}.csv") if row["bron"] == "kansen"}
            per_day = self.part(f"toets-dagen-{n}.csv")
            shown = self.table_rows(section, "Hoe goed de kansen waren")
            self.assertEqual(len(shown), len(record))
            for lead, (_, days, hits, skill) in zip(sorted(record), shown):
                self.assertEqual(days, record[lead]["dagen"] + " (te weinig)")
                self.assertEqual(skill, record[lead]["beter_dan_klimaat"] + " %")
                counted = [row for row in per_day if int(row["vooruit"]) == lead and row["waargenomen"]]
                right = sum(1 for row in counted
                            if (float(row["kans_7_of_hoger"]) >= 50) == (int(row["waargenomen"]) >= 7))
                self.assertTrue(hits.endswith(f"({right} van {len(counted)})"), hits)

    def test_a_name_with_markup_is_shown_as_text(self):
        heading = self.phone.find_element(By.ID, "plaats-2-kop").text
        self.assertEqual(heading, f"{harness.MARKUP_POSTCODE} ({harness.MARKUP})")
        self.assertEqual(self.phone.find_elements(By.CSS_SELECTOR, 'img[src="x"]'), [])
        self.assertEqual(self.phone.title, "Dagwaarde: het weer van vandaag en de komende dagen")

    def test_a_phone_needs_no_sideways_scrolling(self):
        width = self.phone.execute_script("return document.documentElement.clientWidth")
        self.assertEqual(width, 390)
        self.assertLessEqual(self.phone.execute_script("return document.documentElement.scrollWidth"), width)

    def test_every_link_is_reached_by_keyboard(self):
        links = {link.get_attribute("href") for link in self.phone.find_elements(By.TAG_NAME, "a")}
        self.assertGreaterEqual(len(links), 4)
        self.phone.get(self.url)
        reached = set()
        body = self.phone.find_element(By.TAG_NAME, "body")
        body.send_keys(Keys.TAB)
        for _ in range(40):
            active = self.phone.switch_to.active_element
            if active.tag_name == "a":
                reached.add(active.get_attribute("href"))
            active.send_keys(Keys.TAB)
        self.assertEqual(reached, links)
        # A link followed by keyboard moves to its place's section.
        self.phone.get(self.url)
        first = self.phone.find_element(By.CSS_SELECTOR, 'nav a[href="#plaats-2"]')
        first.send_keys(Keys.ENTER)
        self.assertTrue(self.phone.current_url.endswith("#plaats-2"))

    def test_axe_finds_no_violation_at_either_width(self):
        with open(os.path.join(MODULES, "axe-core", "axe.min.js"), encoding="utf-8") as axe:
            source = axe.read()
        desktop = browser(1280)
        self.addCleanup(desktop.quit)
        desktop.get(self.url)
        for driver in (self.phone, desktop):
            driver.get(self.url)
            driver.execute_script(source)
            result = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa',"
                " 'best-practice']}}).then(r => done(r.violations.map(v => [v.id, v.help,"
                " v.nodes.map(n => n.html).slice(0, 3)])))")
            self.assertEqual(result, [], json.dumps(result, indent=1, ensure_ascii=False))

    def test_the_html_checker_accepts_the_pages(self):
        checker = os.path.join(MODULES, "vnu-jar", "build", "dist", "vnu.jar")
        for page in (self.page, self.all_variants):
            checked = subprocess.run(["java", "-jar", checker, "--format", "json", os.path.join(page, "index.html")],
                                     capture_output=True, text=True, timeout=300)
            self.assertEqual(checked.returncode, 0, checked.stderr)
            self.assertEqual(json.loads(checked.stderr)["messages"], [], page)

    def test_screenshots_at_phone_and_desktop_width(self):
        os.makedirs(SCREENSHOTS, exist_ok=True)
        for width in (390, 1280):
            driver = browser(width)
            self.addCleanup(driver.quit)
            driver.get(self.url)
            height = driver.execute_script("return document.documentElement.scrollHeight")
            sized(driver, width, min(height, 8000))
            path = os.path.join(SCREENSHOTS, f"pagina-{width}.png")
            self.assertTrue(driver.save_screenshot(path))
            self.assertGreater(os.path.getsize(path), 10000)


if __name__ == "__main__":
    PROGRAM, DATA, MODULES, SCREENSHOTS = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
