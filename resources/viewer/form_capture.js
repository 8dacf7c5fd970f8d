// Runs in every document of the book, apart from the page's own scripts. A submitted form
// never leaves through the page display: its action and its results go to the viewer, which
// hands them to the desktop. Only the top document reaches the viewer's channel; frames pass
// their forms up to it. A form for a page of the book shows that page, with the results as its
// query, in the frame the form names.
(function () {
    'use strict';

    var lastImageClick = null;

    // Line breaks leave a form as CR LF, as a browser sends them.
    function Normalised(text) {
        return String(text).replace(/\r\n|\r|\n/g, '\r\n');
    }

    function IsButton(control) {
        return control.tagName === 'BUTTON' ||
            ['submit', 'reset', 'button', 'image'].indexOf(control.type) >= 0;
    }

    // The controls a browser would send, in document order, with the button that sent it.
    function Entries(form, submitter) {
        var controls = Array.prototype.slice.call(form.elements);
        // The form's list leaves out image buttons.
        if (submitter && submitter.type === 'image') {
            var at = controls.findIndex(function (control) {
                return submitter.compareDocumentPosition(control) &
                    Node.DOCUMENT_POSITION_FOLLOWING;
            });
            controls.splice(at < 0 ? controls.length : at, 0, submitter);
        }
        var names = [], values = [];
        function Add(name, value) {
            names.push(Normalised(name));
            values.push(Normalised(value));
        }
        controls.forEach(function (control) {
            if (['INPUT', 'SELECT', 'TEXTAREA', 'BUTTON'].indexOf(control.tagName) < 0 ||
                control.matches(':disabled'))
                return;
            if (IsButton(control) && control !== submitter)
                return;
            if (control.type === 'image') {
                var prefix = control.name ? control.name + '.' : '';
                var click = lastImageClick && lastImageClick.control === control
                    ? lastImageClick : {x: 0, y: 0};
                Add(prefix + 'x', click.x);
                Add(prefix + 'y', click.y);
                return;
            }
            if (!control.name)
                return;
            if ((control.type === 'checkbox' || control.type === 'radio') && !control.checked)
                return;
            if (control.tagName === 'SELECT') {
                Array.prototype.forEach.call(control.options, function (option) {
                    if (option.selected && !option.disabled)
                        Add(control.name, option.value);
                });
                return;
            }
            if (control.type === 'file') {
                if (control.files.length === 0)
                    Add(control.name, '');
                Array.prototype.forEach.call(control.files, function (file) {
                    Add(control.name, file.name);
                });
                return;
            }
            Add(control.name, control.value);
        });
        return {names: names, values: values};
    }

    function FrameNamed(w, name) {
        for (var i = 0; i < w.frames.length; ++i) {
            try {
                if (w.frames[i].name === name)
                    return w.frames[i];
                var inner = FrameNamed(w.frames[i], name);
                if (inner)
                    return inner;
            } catch (error) {
                // A frame from elsewhere holds none of the book's.
            }
        }
        return null;
    }

    // The book has one window: a new one is the whole view.
    function TargetWindow(name) {
        if (!name || name === '_self')
            return window;
        if (name === '_parent')
            return window.parent;
        if (name === '_top' || name === '_blank')
            return window.top;
        return FrameNamed(window.top, name) || window.top;
    }

    function IsBookAddress(address) {
        try {
            return new URL(address).protocol === 'book:';
        } catch (error) {
            return false;
        }
    }

    function ShowBookPage(address, entries, target) {
        var page = new URL(address);
        var query = new URLSearchParams();
        entries.names.forEach(function (name, i) {
            query.append(name, entries.values[i]);
        });
        page.search = query.toString();
        TargetWindow(target).location.assign(page.href);
    }

    var viewer = null;
    var waiting = [];

    // Called by this document's frames too, in the same world.
    window.paginorFormSubmitted = function (action, address, names, values) {
        if (window !== window.top) {
            window.top.paginorFormSubmitted(action, address, names, values);
        } else if (viewer) {
            viewer.Submitted(action, address, names, values);
        } else {
            waiting.push([action, address, names, values]);
        }
    };

    if (window === window.top && typeof qt !== 'undefined' && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            viewer = channel.objects.paginorForms;
            waiting.forEach(function (form) {
                viewer.Submitted(form[0], form[1], form[2], form[3]);
            });
            waiting = [];
        });
    }

    // A form sent by a page's own script (form.submit()) fires no submit event, only formdata
    // as its results are gathered. The viewer refuses the navigation that follows and then takes
    // the form gathered last, which the top document keeps for the whole book.
    var gathered = null;

    window.paginorFormGathered = function (form) {
        if (window !== window.top)
            window.top.paginorFormGathered(form);
        else
            gathered = form;
    };

    // Called by the viewer in the top document.
    window.paginorTakeGatheredForm = function () {
        var form = gathered;
        gathered = null;
        return form;
    };

    window.addEventListener('formdata', function (event) {
        var form = event.target;
        var entries = Entries(form, null);
        try {
            window.paginorFormGathered({
                action: form.getAttribute('action') || '',
                address: form.action,
                names: entries.names,
                values: entries.values
            });
        } catch (error) {
            // A frame from elsewhere cannot reach the book's top document; its form goes nowhere.
        }
    });

    window.addEventListener('click', function (event) {
        var control = event.target;
        if (control && control.tagName === 'INPUT' && control.type === 'image')
            lastImageClick = {control: control, x: event.offsetX, y: event.offsetY};
    }, true);

    // Heard after the page's own handlers, so that a form the page holds back stays.
    window.addEventListener('submit', function (event) {
        if (event.defaultPrevented)
            return;
        event.preventDefault();
        var form = event.target;
        var submitter = event.submitter || null;
        var ownAction = submitter && submitter.hasAttribute('formaction');
        var action = ownAction ? submitter.getAttribute('formaction') : form.getAttribute('action');
        var address = ownAction ? submitter.formAction : form.action;
        var entries = Entries(form, submitter);
        if (IsBookAddress(address)) {
            ShowBookPage(address, entries, submitter && submitter.hasAttribute('formtarget')
                ? submitter.getAttribute('formtarget') : form.target);
            return;
        }
        try {
            window.paginorFormSubmitted(action || '', address, entries.names, entries.values);
        } catch (error) {
            // A frame from elsewhere cannot reach the book's top document; its form goes nowhere.
        }
    });
})();
