// Writes a Dictionary<string, object> with the runtime's own BinaryFormatter, built from a plan file:
//   nrbf_write.exe PLAN OUT
// One line of PLAN per step, fields separated by tabs; \t, \n and \\ in a field stand for themselves:
//   s KEY TEXT      Add(KEY, TEXT) as a fresh string
//   i KEY N         Add(KEY, (int)N)        b KEY true|false   Add(KEY, bool)
//   d KEY X         Add(KEY, (double)X)     l KEY N            Add(KEY, (long)N)
//   n KEY           Add(KEY, null)          ai KEY 1,2,3       Add(KEY, new int[] {...})
//   r KEY OTHER     Add(KEY, the string object already stored under OTHER)
//   k KEY OTHER     Add(KEY, the key string object OTHER itself)
//   - KEY           Remove(KEY)
//   comparer ordinal                        construct the dictionary with StringComparer.Ordinal
//   format typesWhenNeeded|xsdString|fullAssembly
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class NrbfWrite
{
    static string Unescape(string s)
    {
        var b = new StringBuilder();
        for (int i = 0; i < s.Length; i++) {
            if (s[i] == '\\' && i + 1 < s.Length) {
                char c = s[++i];
                b.Append(c == 't' ? '\t' : c == 'n' ? '\n' : c);
            } else {
                b.Append(s[i]);
            }
        }
        return b.ToString();
    }

    static int Main(string[] args)
    {
        var lines = File.ReadAllLines(args[0], new UTF8Encoding(false));
        var formatter = new BinaryFormatter();
        IEqualityComparer<string> comparer = null;
        foreach (var line in lines) {
            var f = line.Split('\t');
            if (f[0] == "comparer" && f[1] == "ordinal") comparer = StringComparer.Ordinal;
            if (f[0] == "format" && f[1] == "typesWhenNeeded") formatter.TypeFormat = FormatterTypeStyle.TypesWhenNeeded;
            if (f[0] == "format" && f[1] == "xsdString") formatter.TypeFormat = FormatterTypeStyle.XsdString;
            if (f[0] == "format" && f[1] == "fullAssembly") formatter.AssemblyFormat = FormatterAssemblyStyle.Full;
        }
        var d = comparer == null ? new Dictionary<string, object>() : new Dictionary<string, object>(comparer);
        var keys = new Dictionary<string, string>();
        foreach (var line in lines) {
            if (line.Length == 0) continue;
            var f = line.Split('\t');
            if (f[0] == "comparer" || f[0] == "format") continue;
            // A fresh copy, so that equal texts are distinct objects unless a line asks for sharing.
            string key = new string(Unescape(f[1]).ToCharArray());
            string arg = f.Length > 2 ? Unescape(f[2]) : "";
            switch (f[0]) {
            case "s": d.Add(key, new string(arg.ToCharArray())); break;
            case "i": d.Add(key, int.Parse(arg, CultureInfo.InvariantCulture)); break;
            case "b": d.Add(key, arg == "true"); break;
            case "d": d.Add(key, double.Parse(arg, CultureInfo.InvariantCulture)); break;
            case "l": d.Add(key, long.Parse(arg, CultureInfo.InvariantCulture)); break;
            case "n": d.Add(key, null); break;
            case "ai": d.Add(key, Array.ConvertAll(arg.Split(','), int.Parse)); break;
            case "r": d.Add(key, d[arg]); break;
            case "k": d.Add(key, keys[arg]); break;
            case "-": d.Remove(key); break;
            default: Console.Error.WriteLine("unknown plan line: " + line); return 2;
            }
            keys[key] = key;
        }
        using (var o = File.Create(args[1])) formatter.Serialize(o, d);
        return 0;
    }
}
