#!/usr/bin/env python3
"""The component catalogue and the content schemas against the shipped content.

velmora-content-check --schema writes one JSON Schema per content file form from the type
registry; every scene, template and asset under content/ must pass its form's schema under a
standard validator, and planted faults (a field of the wrong kind, a misspelt field, an unknown
component, a wrong enumeration member, a bad colour) must fail it. --types must list every
component and asset type the content uses, each with its fields.
"""
import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest

import jsonschema

CHECKER = sys.argv[1]
CONTENT = sys.argv[2]


def form_of(doc):
    # The same rule as the content loader's check of a single file.
    if "objects" in doc or "extends" in doc:
        return "scene"
    if "type" in doc:
        return "asset"
    return "template"


def content_files():
    for folder in ("scenes", "templates", "assets", "resources"):
        top = os.path.join(CONTENT, folder)
        for base, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(".json"):
                    yield os.path.join(base, name)


def components_of(doc, copies=True):
    """Every component object in a scene or template document; with `copies`, also what template
    copies set ({"type", "fields"} made up of their map of fields by component type)."""
    found = []

    def walk(obj):
        components = obj.get("components", [])
        if isinstance(components, dict):
            components = [{"type": t, "fields": f} for t, f in components.items()] if copies else []
        for component in components:
            found.append(component)
        for child in obj.get("children", []):
            walk(child)

    for root in doc.get("objects", [doc]):
        walk(root)
    for change in doc.get("overrides", {}).values():
        for child in change.get("children", []):
            walk(child)
    return found


def override_components(doc):
    """(key, fields) of every component an extending scene's overrides change: the key is the
    component's type or id."""
    return [(key, fields) for change in doc.get("overrides", {}).values()
            for key, fields in change.get("components", {}).items()]


class ContentSchemas(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        run = subprocess.run([CHECKER, "--content", CONTENT, "--schema", cls.tmp.name],
                             capture_output=True, text=True, timeout=120)
        assert run.returncode == 0, run.stderr
        cls.validators = {}
        for form in ("scene", "template", "asset"):
            with open(os.path.join(cls.tmp.name, form + ".schema.json")) as f:
                schema = json.load(f)
            jsonschema.Draft202012Validator.check_schema(schema)
            cls.validators[form] = jsonschema.Draft202012Validator(schema)
        cls.docs = {}
        for path in content_files():
            with open(path) as f:
                cls.docs[os.path.relpath(path, CONTENT)] = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def errors(self, doc):
        return list(self.validators[form_of(doc)].iter_errors(doc))

    def test_every_shipped_file_passes_its_forms_schema(self):
        self.assertGreater(len(self.docs), 20)
        for path, doc in self.docs.items():
            with self.subTest(file=path):
                problems = self.errors(doc)
                self.assertEqual([], [f"{list(e.absolute_path)}: {e.message}" for e in problems[:3]])

    def planted(self, change):
        """A copy of the first scene component with a numeric field, changed by `change`."""
        for path, doc in self.docs.items():
            if form_of(doc) != "scene":
                continue
            fault = copy.deepcopy(doc)
            for component in components_of(fault, copies=False):
                fields = component.get("fields", {})
                if change(component, fields):
                    return path, fault
        self.fail("no scene component fits the planted fault")

    def test_planted_faults_fail(self):
        def wrong_kind(component, fields):
            for key, value in fields.items():
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    fields[key] = "fast"
                    return True
            return False

        def misspelt(component, fields):
            if not fields:
                return False
            key = next(iter(fields))
            fields[key + "Typo"] = fields.pop(key)
            return True

        def unknown_type(component, fields):
            component["type"] = "NoSuchComponent"
            return True

        defs = self.validators["scene"].schema["$defs"]

        def wrong_member(component, fields):
            properties = defs.get("fields." + component.get("type", ""), {}).get("properties", {})
            for key in fields:
                if properties.get(key, {}).get("$ref", "").startswith("#/$defs/enum."):
                    fields[key] = "NoSuchMember"
                    return True
            return False

        def bad_colour(component, fields):
            for key, value in fields.items():
                if isinstance(value, str) and value.startswith("#"):
                    fields[key] = "#12345"
                    return True
            return False

        def bad_vector(component, fields):
            for key, value in fields.items():
                if isinstance(value, list) and len(value) == 3 and all(
                        isinstance(v, (int, float)) for v in value):
                    fields[key] = value[:2]
                    return True
            return False

        for name, change in [("a number given as text", wrong_kind),
                             ("a misspelt field", misspelt),
                             ("an unknown component", unknown_type),
                             ("an enumeration value that is no member", wrong_member),
                             ("a colour of five digits", bad_colour),
                             ("a vector of two numbers for three", bad_vector)]:
            with self.subTest(fault=name):
                path, fault = self.planted(change)
                self.assertTrue(self.errors(fault), f"{name} in {path} passed the schema")

    def test_planted_faults_in_overrides_fail(self):
        path, level = next((p, d) for p, d in self.docs.items() if override_components(d))
        self.assertEqual([], self.errors(level))
        for name, change in [
                ("a misspelt field of a component type",
                 lambda o: o.setdefault("components", {}).update({"Text": {"txet": "LEVEL"}})),
                ("a number given as text",
                 lambda o: o.setdefault("components", {}).update({"LevelGoals": {"parTime": "x"}})),
                ("an unknown key", lambda o: o.update({"colour": 1})),
                ("a transform of two numbers", lambda o: o.update({"transform": {"scale": [1, 2]}}))]:
            with self.subTest(fault=name):
                fault = copy.deepcopy(level)
                change(next(iter(fault["overrides"].values())))
                self.assertTrue(self.errors(fault), f"{name} in {path} passed the schema")
        fault = copy.deepcopy(level)
        del fault["extends"]
        self.assertTrue(self.errors(fault), "overrides without a scene to extend passed")
        fault = copy.deepcopy(level)
        fault["objects"].append({"slot": "here"})
        self.assertTrue(self.errors(fault), "a slot that is not true passed")

    def test_planted_faults_in_assets_and_templates_fail(self):
        asset = next(d for d in self.docs.values() if form_of(d) == "asset" and d.get("fields"))
        fault = copy.deepcopy(asset)
        fault["fields"]["noSuchField"] = 1
        self.assertTrue(self.errors(fault))
        template = next(d for d in self.docs.values() if form_of(d) == "template")
        fault = copy.deepcopy(template)
        fault["transform"] = {"position": [0, 0]}
        self.assertTrue(self.errors(fault))
        fault = copy.deepcopy(template)
        fault["children"] = [{"template": "x.json", "components": []}]
        self.assertTrue(self.errors(fault), "a template copy cannot carry its own components")
        # It sets fields of its root's components by type, checked as that type's.
        sound = copy.deepcopy(template)
        sound["children"] = [{"template": "x.json", "components": {"Slicer": {"moveBackSpeed": 12}}}]
        self.assertEqual([], self.errors(sound))
        for change in ({"NoSuchComponent": {}}, {"Slicer": {"noSuchField": 1}}):
            fault = copy.deepcopy(template)
            fault["children"] = [{"template": "x.json", "components": change}]
            self.assertTrue(self.errors(fault), f"a template copy's {change} passed")


class Catalogue(unittest.TestCase):
    def test_lists_every_type_the_content_uses_with_its_fields(self):
        run = subprocess.run([CHECKER, "--content", CONTENT, "--types"],
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        listed = {}
        current = None
        for line in run.stdout.splitlines():
            if line and not line.startswith(" ") and "(" in line:
                current = line.split()[0]
                listed[current] = set()
            elif line.startswith("  ") and current and ":" in line:
                listed[current].add(line.strip().split(":")[0])
        used = {}
        for path in content_files():
            with open(path) as f:
                doc = json.load(f)
            if form_of(doc) == "asset":
                used.setdefault(doc["type"], set()).update(doc.get("fields", {}))
            else:
                for component in components_of(doc):
                    used.setdefault(component["type"], set()).update(component.get("fields", {}))
                for key, fields in override_components(doc):
                    if key in listed:  # a type; other keys are component ids
                        used.setdefault(key, set()).update(fields)
        for type_name, fields in sorted(used.items()):
            with self.subTest(type=type_name):
                self.assertIn(type_name, listed)
                self.assertLessEqual(fields, listed[type_name])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
